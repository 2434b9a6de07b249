#pragma once

#include <QString>

class QWidget;

// The application's title, "Velmira Tarvo": the caption of every message box. Windows keep
// their own captions.
QString appTitle();

// Asks a question with the buttons "&Si" and "&No"; "&No" is the default, so a stray Enter never
// confirms, and closing the box counts as "&No". Returns true for "&Si".
bool preguntarSiNo(QWidget *parent, const QString &title, const QString &text);
