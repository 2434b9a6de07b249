#pragma once

#include <QAnyStringView>

#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QString;
class QWidget;

// A dialog's buttons in a row at its right edge, in the order given.
QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons);

// A push button with the object name that tests and style sheets find it by.
QPushButton *namedButton(const QString &caption, QAnyStringView name, QWidget *parent = nullptr);
