#pragma once

#include "Options.h"

// Switches every window at once to one of the three looks: the platform's own ("Windows"), or
// one of the two themes carried by the program. No choice (-1) leaves the look as it is.
void applyStyle(Options::Estilo estilo);
