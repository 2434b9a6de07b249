#include "Cobro.h"

#include <algorithm>

PagoDocumento PagoDocumento::de(const Payment &payment, Money total)
{
    PagoDocumento p;
    p.forma = payment.opcion();
    if (p.forma != Payment::Tarjeta)
        p.efectivo = payment.efectivo();
    if (p.forma != Payment::Contado)
        p.tarjeta = payment.tarjeta();
    p.vuelto = std::max(p.efectivo + p.tarjeta - total, Money());
    return p;
}

PagoDocumento PagoDocumento::contado(Money total)
{
    return {Payment::Contado, total, Money(), Money()};
}
