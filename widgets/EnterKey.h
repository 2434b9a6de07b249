#pragma once

#include <functional>

class QWidget;

// Runs action when Return or Enter is pressed in widget, in place of what the widget or its
// dialog would do with the key (the default button, the grid's next row). Lasts as long as
// widget.
void onEnter(QWidget *widget, std::function<void()> action);
