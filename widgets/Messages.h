#pragma once

#include <QString>

class QWidget;

// The application's title, "Velmira Tarvo": the caption of every message box. Windows keep
// their own captions.
QString appTitle();

// The answer that Enter, Escape and closing the box give.
enum class PorDefecto { No, Si };

// Asks a question with the buttons "&Si" and "&No". "&No" is the default, so a stray Enter never
// confirms; a question whose "&No" would throw work away makes "&Si" the default. Returns true
// for "&Si".
bool preguntarSiNo(QWidget *parent, const QString &title, const QString &text,
                   PorDefecto porDefecto = PorDefecto::No);

enum class Respuesta { Si, No, Cancelar };

// Asks whether to keep what was changed before leaving: "&Si", "&No" and "&Cancelar".
// Escape and closing the box count as "&Cancelar", which stays where the user was.
Respuesta preguntarSiNoCancelar(QWidget *parent, const QString &title, const QString &text);
