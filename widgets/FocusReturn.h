#pragma once

#include <QList>

class QWidget;

// When window is hidden, by its own button or its close box, the first of the windows to that is
// still shown becomes the active one: a window opened from a menu gives the focus back to the
// menu, or to the window behind it when the menu was closed first. Lasts as long as window.
void returnFocusOnHide(QWidget *window, const QList<QWidget *> &to);
