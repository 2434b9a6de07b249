#pragma once

#include <QString>

class QWidget;

// Asks a question with the buttons "&Si" and "&No". "&No" is the default, so a stray Enter
// never confirms; closing the box counts as "&No".
bool preguntarSiNo(QWidget *parent, const QString &title, const QString &text);
