/*
 * Derives a sale's stored payment: lines of no amount are dropped, the change is what was tendered
 * minus the total, and kinds that take no money get an empty payment.
 */
#include "Cobro.h"

#include "DocumentKinds.h"

#include <algorithm>

PagoDocumento PagoDocumento::de(const std::vector<PagoLinea> &pagos, Money total)
{
    PagoDocumento p;
    std::copy_if(pagos.begin(), pagos.end(), std::back_inserter(p.pagos),
                 [](const PagoLinea &l) { return !l.importe.isZero(); });
    // For example, 1000 paid on a total of 850 gives change 150; 700 paid gives 0, not -150.
    p.vuelto = std::max(p.entregado() - total, Money());
    return p;
}

PagoDocumento PagoDocumento::contado(Money total)
{
    return de({{pagos::kEfectivo, total, {}, 0}}, total);
}

PagoDocumento PagoDocumento::segunTipo(const QString &letra) const
{
    if (documentKindTable::effectOf(letra).takings != 0)
        return *this;
    return {};
}

Money PagoDocumento::entregado() const
{
    Money sum;
    for (const PagoLinea &l : pagos)
        sum += l.importe;
    return sum;
}
