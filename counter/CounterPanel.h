#pragma once

#include "Articles.h"

#include <optional>

// What the counter dialogs (price lookup, return, manual line, scale labels) need of the main sale
// window: its quantity box and the grid row where the next line goes. The main window implements
// it; tests can implement it without a window.
class CounterPanel
{
public:
    virtual ~CounterPanel() = default;
    // The quantity box as a quantity; nullopt when it does not hold a valid one (the panel has
    // already told the cashier why).
    virtual std::optional<Quantity> cantidad() = 0;
    // Sets the quantity box back to "1" (after every line), or to the given whole number.
    virtual void setCantidad(int units = 1) = 0;
    // The grid row where the next line is inserted.
    virtual int filaActual() const = 0;
    // Empties the code boxes after a line was added.
    virtual void clearCodeBoxes() = 0;
    // The article a lookup points at (nullptr: none), for the article panel.
    virtual void mostrarArticulo(const Articulo *articulo) = 0;
};
