#pragma once

#include <initializer_list>

class QHBoxLayout;
class QWidget;

// A dialog's buttons in a row at its right edge, in the order given.
QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons);
