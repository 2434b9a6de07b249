#pragma once

#include "RecordNavigator.h"

#include <QString>

class QLineEdit;

// Driving windows in tests the way a person does.
namespace windowdriver {

// Answers the next message box with the button captioned answer (closes it when it has none),
// keeping its text in *shown.
void answerNextBox(const QString &answer, QString *shown);
// Clicks a navigator button, failing the test when it is disabled.
void click(RecordNavigator *n, RecordNavigator::Button b);
// Which of the ten buttons are enabled, as a string of 1 and 0 in their order.
QString enabled(RecordNavigator *n);
// Replaces the text of a box by typing.
void typeInto(QLineEdit *box, const QString &text);

} // namespace windowdriver
