#pragma once

#include "RecordNavigator.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QLineEdit;
class RadioGroup;

// Driving windows in tests the way a person does.
namespace windowdriver {

// Ends the test program with a message naming the control that window lacks (found is how many
// of that type and name it has: none, or more than one).
[[noreturn]] void missingChild(const QObject *window, const QString &name, qsizetype found);

// The one control of type T under window with this object name, as the windows name their
// controls for style sheets and tests. A name missing or repeated stops the test, naming it.
template <typename T>
T *child(const QObject *window, const QString &name)
{
    const QList<T *> found = window->findChildren<T *>(name);
    if (found.size() != 1)
        missingChild(window, name, found.size());
    return found.first();
}

// The navigator of a maintenance window: each has one, whatever its object name.
inline RecordNavigator *navigatorOf(const QObject *window)
{
    const QList<RecordNavigator *> found = window->findChildren<RecordNavigator *>();
    if (found.size() != 1)
        missingChild(window, QStringLiteral("RecordNavigator"), found.size());
    return found.first();
}

// Answers the next message box of this test case with the button captioned answer (closes it when
// it has none), keeping its text in *shown. When the case ends without a box, nothing was answered
// and *shown is left as it was.
void answerNextBox(const QString &answer, QString *shown);
// Answers every message box of this test case so, adding their texts to *shown as they come.
void answerEveryBox(const QString &answer, QStringList *shown);
// Chooses the item of a radio group, failing the test when it is disabled.
void choose(RadioGroup *group, int index);
// Shows the window and waits until it is on screen.
void showOnScreen(QWidget *w);
// Shows the window and waits until it is the active one, as the cashier's window is.
void activate(QWidget &w);
// Clicks a navigator button, failing the test when it is disabled.
void click(RecordNavigator *n, RecordNavigator::Button b);
// Which of the ten buttons are enabled, as a string of 1 and 0 in their order.
QString enabled(RecordNavigator *n);
// Replaces the text of a box by typing.
void typeInto(QLineEdit *box, const QString &text);
// The access keys (Alt+letter) that two or more controls of the window share, one line each:
// "Alt+C: «&Clientes», «&Copia de seguridad»". Buttons, boxes' labels, group boxes and tabs
// count when shown with the window; controls of other windows it owns do not.
QStringList accessKeyClashes(QWidget *window);
// Saves a picture of the window as NAME.png in the folder $TARVO_SCREENSHOTS, when it is set, to
// look at the windows as a user sees them.
void shoot(QWidget *w, const QString &name);

} // namespace windowdriver
