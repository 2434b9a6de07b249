/*
 * Turns a cash closing into the data its ticket template reads. One dataset holds the closing's
 * fields as named constants. A second holds one row per payment method. The shop's data is added
 * beside them.
 */
#include "ClosingTicket.h"

#include "SaleDocument.h"

namespace cierre {

reports::ReportData datosTicket(const QSqlDatabase &db, const CierreCaja &c)
{
    using reports::FieldValue;
    // A missing document number becomes an empty field value instead of a number.
    const auto number = [](const std::optional<int> &n) {
        return n ? FieldValue{qint64(*n)} : FieldValue{};
    };
    reports::DataSet closing{QStringLiteral("frxCierre"), {}, {}, {}};
    closing.constants = {
        {QStringLiteral("CAJA"), c.caja},
        {QStringLiteral("NUMERO"), qint64(c.numero)},
        {QStringLiteral("FECHA"), c.cuando.date()},
        {QStringLiteral("HORA"), c.cuando.time().toString(u"HH:mm")},
        {QStringLiteral("OPERADOR"), c.operador},
        {QStringLiteral("DOCUMENTOS"), qint64(c.documentos)},
        {QStringLiteral("PRIMER_DOC"), number(c.primerDoc)},
        {QStringLiteral("ULTIMO_DOC"), number(c.ultimoDoc)},
        {QStringLiteral("FONDO"), c.fondo},
        {QStringLiteral("EFECTIVO"), c.efectivo},
        {QStringLiteral("VUELTO"), c.vuelto},
        {QStringLiteral("TARJETA"), c.tarjeta},
        {QStringLiteral("ESPERADO"), c.esperado()},
        {QStringLiteral("CONTADO"), c.contado},
        {QStringLiteral("DIFERENCIA"), c.diferencia()},
    };
    reports::DataSet methods{
        QStringLiteral("frxCierreMedios"),
        {QStringLiteral("NOMBRE"), QStringLiteral("CANTIDAD"), QStringLiteral("IMPORTE")},
        {},
        {}};
    // Each row's values follow the NOMBRE, CANTIDAD, IMPORTE order of the columns above.
    for (const CierreMedio &m : c.medios)
        methods.rows.append({m.nombre, qint64(m.cantidad), m.importe});
    // loadCompany is the only step here that reads the database.
    return reports::ReportData{{closing, methods, reports::loadCompany(db)}};
}

} // namespace cierre
