#include "Cobro.h"

#include "DocumentKinds.h"

#include <algorithm>

PagoDocumento PagoDocumento::de(const Cobro &cobro, Money total)
{
    PagoDocumento p;
    p.forma = cobro.opcion;
    if (p.forma != Payment::Tarjeta)
        p.efectivo = cobro.efectivo;
    if (p.forma != Payment::Contado)
        p.tarjeta = cobro.tarjeta;
    p.vuelto = std::max(p.efectivo + p.tarjeta - total, Money());
    return p;
}

PagoDocumento PagoDocumento::contado(Money total)
{
    return {Payment::Contado, total, Money(), Money()};
}

PagoDocumento PagoDocumento::segunTipo(const QString &letra) const
{
    if (documentKindTable::effectOf(letra).takings != 0)
        return *this;
    return {Payment::Contado, Money(), Money(), Money()};
}
