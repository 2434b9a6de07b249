#pragma once

// The three looks of the program, switched for every window at once: the platform's own
// ("Windows"), and two themes carried by the program.
enum class Estilo { Windows = 0, Rubi = 1, Aqua = 2 };

void applyStyle(Estilo estilo);
