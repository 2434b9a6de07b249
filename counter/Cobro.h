#pragma once

#include "CashRegister.h"
#include "FiscalDocument.h"
#include "Decimal.h"
#include "Payment.h"

#include <optional>

// What the payment dialog gives back: how the customer paid (the boxes as they are), and whether
// to print.
struct Cobro
{
    Payment::Opcion opcion = Payment::Contado;
    Money tarjeta;
    Money efectivo;
    bool imprimir = true;
};

// How a sale was paid, as it is stored with its document (cents): the option, the cash tendered,
// the amount charged to the card and the change given back in cash.
struct PagoDocumento
{
    Payment::Opcion forma = Payment::Contado;
    Money efectivo;
    Money tarjeta;
    Money vuelto;

    // What the payment dialog's visible boxes held for a sale of that total: a box the option
    // hides counts as nothing, and a payment short of the total gives no change.
    static PagoDocumento de(const Cobro &cobro, Money total);
    // The whole total in cash, no change.
    static PagoDocumento contado(Money total);
    // The payment a document of that letter is stored with: this one, or none at all (every
    // amount 0) for a kind that takes no money, such as a quotation or a delivery note.
    PagoDocumento segunTipo(const QString &letra) const;

    bool operator==(const PagoDocumento &) const = default;
};

// What a sale is stored with besides its lines: the register's name, and the payment (none
// given: the whole total in cash).
struct DatosDeCobro
{
    QString caja = caja::kPorDefecto;
    std::optional<PagoDocumento> pago;
    // Its row for the tax authority, stored with it; none while electronic invoicing is off.
    std::optional<FiscalDocument> fiscal = std::nullopt;
};
