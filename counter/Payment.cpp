#include "Payment.h"

void Payment::start(Money total)
{
    m_total = total;
    m_opcion = Contado;
    m_tarjeta = Money();
    m_efectivo = total;
}

void Payment::setOpcion(Opcion opcion)
{
    if (opcion == m_opcion)
        return;
    m_opcion = opcion;
    switch (opcion) {
    case Contado:
        m_tarjeta = Money();
        m_efectivo = m_total;
        break;
    case Tarjeta:
        setTarjeta(m_total);
        break;
    case ContadoYTarjeta:
        m_efectivo = m_total - m_tarjeta;
        break;
    }
}

void Payment::setTarjeta(Money tarjeta)
{
    m_tarjeta = tarjeta;
    m_efectivo = m_total - tarjeta;
}
