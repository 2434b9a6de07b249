#pragma once

#include <QAnyStringView>

#include <initializer_list>

class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QPushButton;
class QString;
class QWidget;

// A dialog's buttons in a row at its right edge, in the order given.
QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons);

// A push button with the object name that tests and style sheets find it by.
QPushButton *namedButton(const QString &caption, QAnyStringView name, QWidget *parent = nullptr);

// The label of box, set as its buddy: a screen reader names the box by it (when both end up
// under the same parent widget, as in one layout) and its Alt+letter, if it has one, moves there.
// The text box of an editable combo box takes the caption as its name (nameTextBox).
QLabel *buddyLabel(const QString &caption, QWidget *box);
// The label of a long text (an answer, a message) in a box `lines` lines high that scrolls: the
// text wraps and can be selected, and never squeezes the controls around it. The box, parent's,
// owns the label.
QScrollArea *scrollingText(QLabel *label, int lines, QWidget *parent);

// Names the text box inside an editable combo box by its label's caption: a screen reader is on
// that box while the person types, and no label names it. Call it after setEditable(true).
void nameTextBox(QComboBox *box, const QString &caption);

// Appends box to row after its buddy label; stretch is the box's.
void addLabelled(QBoxLayout *row, const QString &caption, QWidget *box, int stretch = 0);
