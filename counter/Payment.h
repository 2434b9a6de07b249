#pragma once

#include "Decimal.h"

// The arithmetic of taking payment: the option (0 cash, 1 card, 2 both), the card and cash
// amounts, and the change. Exact cents throughout. The total is not kept here: lines may be added
// or removed while the payment is taken, so every step is given the sale's total of that moment.
// The document keeps what PagoDocumento::de makes of it (Cobro.h).
class Payment
{
public:
    enum Opcion { Contado = 0, Tarjeta = 1, ContadoYTarjeta = 2 };

    // A fresh payment for the total: cash, the whole total in the cash box, no card amount.
    void start(Money total);
    // The cashier chose an option: cash clears the card amount and puts the total in the cash box;
    // card puts the total in the card box (leaving no cash); both puts the rest in the cash box.
    void setOpcion(Opcion opcion, Money total);
    // A card amount typed: the cash box gets the rest of the total.
    void setTarjeta(Money tarjeta, Money total);
    // A cash amount typed.
    void setEfectivo(Money efectivo) { m_efectivo = efectivo; }

    Opcion opcion() const { return m_opcion; }
    Money tarjeta() const { return m_tarjeta; }
    Money efectivo() const { return m_efectivo; }
    // What goes back to the customer: cash + card - total (negative while short).
    Money cambio(Money total) const { return m_efectivo + m_tarjeta - total; }

private:
    Opcion m_opcion = Contado;
    Money m_tarjeta;
    Money m_efectivo;
};
