/*
 * Keeps the cash box, the card box and the list of other payments of one sale balanced against a
 * total that is passed in at each step. Each change to the option, the card amount or the list
 * ends in rest. rest puts what resto leaves into the card box under card alone and into the cash
 * box otherwise, never below zero. setEfectivo is the one setter that does not rebalance. lineas
 * turns the boxes into rows, and rechazo checks rows against the methods that give no change.
 */
#include "Payment.h"

#include <algorithm>

void Payment::start(Money total)
{
    m_opcion = Contado;
    m_tarjeta = Money();
    m_otros.clear();
    m_efectivo = total;
}

void Payment::setOpcion(Opcion opcion, Money total)
{
    // Choosing the option already chosen keeps the amounts as they were typed.
    if (opcion == m_opcion)
        return;
    m_opcion = opcion;
    // Cash alone clears the card; card alone takes the whole rest.
    if (opcion != ContadoYTarjeta)
        m_tarjeta = Money();
    rest(total);
}

void Payment::setTarjeta(Money tarjeta, Money total)
{
    m_tarjeta = tarjeta;
    // Under card alone, rest would write total less the list over the typed card amount, so the
    // typed amount is kept as it is.
    if (m_opcion != Tarjeta)
        rest(total);
}

void Payment::agregar(const PagoLinea &pago, Money total)
{
    m_otros.push_back(pago);
    rest(total);
}

void Payment::quitar(int i, Money total)
{
    if (i < 0 || i >= int(m_otros.size()))
        return;
    m_otros.erase(m_otros.begin() + i);
    rest(total);
}

void Payment::rest(Money total)
{
    if (m_opcion == Tarjeta) {
        m_efectivo = Money();
        // resto already takes off the card box, so adding it back leaves the total less the list:
        // with a total of 1000 and 300 in the list, the card gets 700.
        m_tarjeta = std::max(resto(total) + m_tarjeta, Money());
    } else {
        m_efectivo = std::max(resto(total), Money());
    }
}

Money Payment::resto(Money total) const
{
    // Under cash alone, a card amount left by setTarjeta is ignored here, as lineas ignores it.
    Money r = total - (m_opcion == Contado ? Money() : m_tarjeta);
    for (const PagoLinea &p : m_otros)
        r = r - p.importe;
    return r;
}

Money Payment::entregado() const
{
    Money sum;
    // Only the amounts are summed, so the card method's id does not matter and 0 is passed.
    for (const PagoLinea &p : lineas(0))
        sum += p.importe;
    return sum;
}

std::vector<PagoLinea> Payment::lineas(int idTarjeta) const
{
    std::vector<PagoLinea> out;
    if (m_opcion != Tarjeta && !m_efectivo.isZero())
        out.push_back({pagos::kEfectivo, m_efectivo, {}, 0});
    if (m_opcion != Contado && !m_tarjeta.isZero())
        out.push_back({idTarjeta, m_tarjeta, {}, 0});
    for (const PagoLinea &p : m_otros) {
        if (!p.importe.isZero())
            out.push_back(p);
    }
    return out;
}

std::optional<QString> Payment::rechazo(const std::vector<PagoLinea> &pagos,
                                        const std::vector<MedioPago> &medios, Money total)
{
    Money sinVuelto;
    const MedioPago *ultimo = nullptr;
    for (const PagoLinea &p : pagos) {
        const auto m = std::find_if(medios.begin(), medios.end(),
                                    [&](const MedioPago &x) { return x.id == p.idMedio; });
        // A method missing from medios counts as giving no change, but only one that was found can
        // be named in the message, so the last found one is kept.
        if (m == medios.end() || !m->daVuelto) {
            sinVuelto += p.importe;
            if (m != medios.end())
                ultimo = &*m;
        }
    }
    // Equal to the total is accepted: with a total of 500, a card of 500 and cash of 200, only the
    // 500 counts, and it does not exceed 500.
    if (sinVuelto <= total)
        return std::nullopt;
    return QStringLiteral(
               "%1 no da vuelto: los pagos que no dan vuelto suman %2 y superan el total "
               "(%3). Sólo el efectivo puede superar lo que falta pagar.")
        .arg(ultimo ? ultimo->nombre : QStringLiteral("Ese medio de pago"), sinVuelto.toString(),
             total.toString());
}
