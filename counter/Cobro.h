#pragma once

#include "CashRegister.h"
#include "Decimal.h"
#include "FiscalDocument.h"
#include "PaymentMethods.h"

#include <optional>
#include <vector>

// What the payment dialog gives back: each way the customer paid, and whether to print.
struct Cobro
{
    std::vector<PagoLinea> pagos;
    bool imprimir = true;
};

// How a sale was paid, as it is stored with its document: one row per method (PAGOS) and the
// change given back, kept once (DOCUMENTOS.VUELTO). Cents.
struct PagoDocumento
{
    std::vector<PagoLinea> pagos;
    Money vuelto;

    // The payments for a sale of that total: the change is what they exceed it by; a payment
    // short of the total gives none. Lines of no amount are left out.
    static PagoDocumento de(const std::vector<PagoLinea> &pagos, Money total);
    // The whole total in cash, no change.
    static PagoDocumento contado(Money total);
    // The payment a document of that letter is stored with: this one, or none at all (no row,
    // no change) for a kind that takes no money, such as a quotation or a delivery note.
    PagoDocumento segunTipo(const QString &letra) const;
    // What was tendered, every method together.
    Money entregado() const;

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
    // Its number when it has one already (a sale stored while the server was away, sent now);
    // 0: the database gives the next of the register's series.
    int numero = 0;
};
