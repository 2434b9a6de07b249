#pragma once

#include "Decimal.h"
#include "PaymentMethods.h"

#include <QString>

#include <optional>
#include <vector>

// The arithmetic of taking payment: the option of the cash and card boxes (0 cash, 1 card,
// 2 both) with their amounts, the payments added with the other methods, and the change. Exact
// cents throughout. The total is not kept here: lines may be added or removed while the payment
// is taken, so every step is given the sale's total of that moment. The cash box takes what the
// others leave to pay, as the cashier expects of it.
class Payment
{
public:
    enum Opcion { Contado = 0, Tarjeta = 1, ContadoYTarjeta = 2 };

    // A fresh payment for the total: cash, the whole total in the cash box, nothing else.
    void start(Money total);
    // The cashier chose an option: cash clears the card amount and puts the rest in the cash box;
    // card puts the rest in the card box (leaving no cash); both puts the rest in the cash box.
    void setOpcion(Opcion opcion, Money total);
    // A card amount typed: the cash box gets the rest of the total.
    void setTarjeta(Money tarjeta, Money total);
    // A cash amount typed.
    void setEfectivo(Money efectivo) { m_efectivo = efectivo; }
    // A payment with another method added to the list, or the list's i-th removed; the box that
    // takes the rest follows.
    void agregar(const PagoLinea &pago, Money total);
    void quitar(int i, Money total);

    Opcion opcion() const { return m_opcion; }
    Money tarjeta() const { return m_tarjeta; }
    Money efectivo() const { return m_efectivo; }
    const std::vector<PagoLinea> &otros() const { return m_otros; }
    // What the boxes the option shows and the list hold together.
    Money entregado() const;
    // What goes back to the customer: tendered - total (negative while short).
    Money cambio(Money total) const { return entregado() - total; }
    // What is left to pay before the cash box: the total less the card box and the list.
    Money resto(Money total) const;

    // Every payment as rows: the cash box as method pagos::kEfectivo, the card box as the card
    // method given, then the list; amounts of zero left out.
    std::vector<PagoLinea> lineas(int idTarjeta) const;

    // Why these payments cannot be taken for that total, or nothing: the methods that give no
    // change, together, may not exceed the total. In Spanish, naming such a method.
    static std::optional<QString> rechazo(const std::vector<PagoLinea> &pagos,
                                          const std::vector<MedioPago> &medios, Money total);

private:
    void rest(Money total);

    Opcion m_opcion = Contado;
    Money m_tarjeta;
    Money m_efectivo;
    std::vector<PagoLinea> m_otros;
};
