#pragma once

#include "Decimal.h"
#include "FiscalKind.h"

#include <QList>
#include <QString>

// One stored line as the totals need it: its subtotal (price x quantity, VAT included) and
// its VAT rate.
struct FiscalLine
{
    Money subtotal;
    Rate iva;
};

// One `AlicIva`: the net base and the VAT of one rate.
struct AlicIva
{
    int id = 0;
    Rate rate;
    Money baseImp;
    Money importe;

    bool operator==(const AlicIva &) const = default;
};

// The amounts of a request, in cents. impTotal = impTotConc + impNeto + impOpEx + impTrib +
// impIva, and equals the sum of the lines' subtotals (the document's stored TOTAL).
struct FiscalTotals
{
    Money impTotal;
    Money impTotConc; // not taxed: the program sells nothing outside VAT
    Money impNeto;
    Money impOpEx; // exempt: a 0 % line goes as Iva Id 3 instead
    Money impTrib;
    Money impIva;
    QList<AlicIva> iva; // by rate, lowest first; empty for class C
    QString error;      // a Spanish sentence when a rate has no code; the amounts are then empty

    bool isValid() const { return error.isEmpty(); }
};

namespace fiscalTotals {

// The totals of a document's lines. The VAT of each rate is worked from that rate's total, with
// the program's one rounding rule, so that base + VAT is the rate's total to the cent; a rate
// whose lines add up to 0 carries nothing and is left out. A class C document carries no VAT:
// its net is its total.
FiscalTotals of(const QList<FiscalLine> &lines, FiscalClass fiscalClass);

} // namespace fiscalTotals
