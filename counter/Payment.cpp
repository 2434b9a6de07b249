#include "Payment.h"

void Payment::start(Money total)
{
    m_opcion = Contado;
    m_tarjeta = Money();
    m_efectivo = total;
}

void Payment::setOpcion(Opcion opcion, Money total)
{
    if (opcion == m_opcion)
        return;
    m_opcion = opcion;
    switch (opcion) {
    case Contado:
        m_tarjeta = Money();
        m_efectivo = total;
        break;
    case Tarjeta:
        setTarjeta(total, total);
        break;
    case ContadoYTarjeta:
        m_efectivo = total - m_tarjeta;
        break;
    }
}

void Payment::setTarjeta(Money tarjeta, Money total)
{
    m_tarjeta = tarjeta;
    m_efectivo = total - tarjeta;
}

