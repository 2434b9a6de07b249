/*
 * Reads the documents still lacking the authority's approval from COMPROBANTES_FISCALES joined
 * with DOCUMENTOS and CLIENTES, and turns each into the text and the advice the shop sees. count
 * and list share one filter (states 'P' and 'R', one register or all), so the number shown matches
 * the rows listed. takeCustomerData copies mended customer data into rejected rows before they are
 * sent again, and state reads one row's state back. description, advice and line only format what
 * the queries returned.
 */
#include "PendingDocuments.h"

#include "DocumentKinds.h"
#include "ReceiverId.h"
#include "ShopLocale.h"
#include "Sql.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace pendingDocuments {

namespace {

// ESTADO has its own index; the register narrows the few rows it finds.
const QString kWhere = QStringLiteral(
    " WHERE f.ESTADO IN ('P', 'R') AND (:todas = 1 OR f.CAJA = :caja)");

// An empty caja sets :todas to 1, so every register's rows match; otherwise only rows whose CAJA
// equals caja match. :caja is bound in both cases because the statement names it either way.
QVariantMap params(const QString &caja)
{
    return {{QStringLiteral(":todas"), caja.isEmpty() ? 1 : 0}, {QStringLiteral(":caja"), caja}};
}

} // namespace

int count(const QSqlDatabase &db, const QString &caja)
{
    return sql::inTransaction(db, [&] {
        return sql::firstValue(
                   db, QStringLiteral("SELECT COUNT(*) FROM COMPROBANTES_FISCALES f") + kWhere,
                   params(caja))
            .toInt();
    });
}

QChar state(const QSqlDatabase &db, int idf)
{
    // With no row for idf the value reads as an empty string and the result is a null QChar;
    // otherwise the result is the first character of ESTADO.
    const QString estado = sql::inTransaction(db, [&] {
        return sql::firstValue(db,
                               QStringLiteral("SELECT ESTADO FROM COMPROBANTES_FISCALES "
                                              "WHERE IDF = :idf"),
                               {{QStringLiteral(":idf"), idf}})
            .toString();
    });
    return estado.isEmpty() ? QChar() : estado.at(0);
}

void takeCustomerData(const QSqlDatabase &db, const QList<int> &idfs)
{
    // All the idfs go through one transaction, one row at a time.
    sql::inTransaction(db, [&] {
        for (const int idf : idfs) {
            // The inner join to CLIENTES skips a document with no customer, and the ESTADO = 'R'
            // test skips a row that is no longer rejected.
            QSqlQuery q = sql::run(
                db,
                QStringLiteral("SELECT c.DOC_TIPO, c.DOC_NRO, c.CONDICION_IVA "
                               "FROM COMPROBANTES_FISCALES f JOIN DOCUMENTOS d ON d.IDF = f.IDF "
                               "JOIN CLIENTES c ON c.ID = d.ID_CLIENTE "
                               "WHERE f.IDF = :idf AND f.ESTADO = 'R'"),
                {{QStringLiteral(":idf"), idf}});
            if (!q.next())
                continue;
            // The customer's current kind and number go through the same rules as when they are
            // typed; for example, a DNI stored as "12.345.678" is sent as 12345678.
            const ReceiverId id = receiverId::check(q.value(0), q.value(1).toString());
            if (!id.isValid())
                continue; // the authority's refusal stays, and tells what is wrong
            // ESTADO = 'R' is tested again in the UPDATE, so only a row that is still rejected is
            // rewritten. An identification without a number goes as kind none with number "0", and
            // a customer without a VAT condition goes as a final consumer.
            sql::run(db,
                     QStringLiteral("UPDATE COMPROBANTES_FISCALES SET DOC_TIPO = :t, DOC_NRO = :n, "
                                    "CONDICION_IVA = :c WHERE IDF = :idf AND ESTADO = 'R'"),
                     {{QStringLiteral(":t"), id.sentDocTipo()},
                      {QStringLiteral(":n"), id.sentDocNro()},
                      {QStringLiteral(":c"), receiverId::sentCondition(q.value(2))},
                      {QStringLiteral(":idf"), idf}});
        }
    });
}

QList<PendingDocument> list(const QSqlDatabase &db, const QString &caja)
{
    return sql::inTransaction(db, [&] {
        // The LEFT JOIN keeps a document with no customer; its name then trims to empty, and
        // description leaves out the " a …" part. The total is read as whole hundredths, so 133.05
        // is read as 13305.
        QSqlQuery q = sql::run(
            db,
            QStringLiteral(
                "SELECT f.IDF, d.NUMERO, d.FECHA, TRIM(d.LETRA), d.ID_CLIENTE, "
                "TRIM(COALESCE(c.APELLIDOS, '') || ' ' || COALESCE(c.NOMBRES, '')), "
                "CAST(d.TOTAL * 100 AS BIGINT), f.CAJA, f.PTO_VTA, f.CBTE_TIPO, f.CBTE_NRO, "
                "f.ESTADO, f.INTENTOS, f.OBSERVACIONES "
                "FROM COMPROBANTES_FISCALES f JOIN DOCUMENTOS d ON d.IDF = f.IDF "
                "LEFT JOIN CLIENTES c ON c.ID = d.ID_CLIENTE")
                + kWhere + QStringLiteral(" ORDER BY f.IDF"),
            params(caja));
        QList<PendingDocument> out;
        while (q.next()) {
            PendingDocument p;
            p.idf = q.value(0).toInt();
            p.numero = q.value(1).toInt();
            p.fecha = q.value(2).toDate();
            p.letra = q.value(3).toString();
            p.idCliente = q.value(4).toInt();
            p.cliente = q.value(5).toString();
            p.total = Money::fromUnits(q.value(6).toLongLong());
            p.caja = q.value(7).toString();
            p.ptoVta = q.value(8).toInt();
            p.cbteTipo = q.value(9).toInt();
            // Kept as a QVariant so that a null CBTE_NRO stays apart from any number.
            p.cbteNro = q.value(10);
            p.estado = q.value(11).toString().front();
            p.intentos = q.value(12).toInt();
            p.observaciones = q.value(13).toString();
            out << p;
        }
        return out;
    });
}

namespace {

// The authority's codes a shop meets most, and what mends each. A code not here gets the
// general advice: the observation itself says which datum is wrong.
struct CodeAdvice
{
    int code;
    PendingAdvice::Place place;
    const char *text;
};

// advice scans this table in order for each observation code. Codes 10242, 10243 and 10246 share
// one sentence, and so do 10004 and 10005.
constexpr CodeAdvice kCodes[] = {
    {10013, PendingAdvice::Customer,
     "Una factura A necesita el CUIT del cliente: cárguelo en \"Datos fiscales\" del cliente, "
     "en Clientes, y vuelva a enviar."},
    {10015, PendingAdvice::Customer,
     "Corrija el tipo o el número de documento del cliente en Clientes y vuelva a enviar."},
    {10016, PendingAdvice::Nowhere,
     "La numeración de ARCA cambió desde el envío: vuelva a enviarlo y se pide el número "
     "siguiente."},
    {10017, PendingAdvice::Customer, "Corrija el CUIT del cliente en Clientes y vuelva a enviar."},
    {10242, PendingAdvice::Customer,
     "Corrija la condición frente al IVA del cliente en Clientes y vuelva a enviar."},
    {10243, PendingAdvice::Customer,
     "Corrija la condición frente al IVA del cliente en Clientes y vuelva a enviar."},
    {10246, PendingAdvice::Customer,
     "Corrija la condición frente al IVA del cliente en Clientes y vuelva a enviar."},
    {10004, PendingAdvice::Settings,
     "El punto de venta no está habilitado en ARCA para este servicio: revise el punto de venta "
     "en \"Factura electrónica\" o dé de alta el punto de venta en el sitio de ARCA, y vuelva "
     "a enviar."},
    {10005, PendingAdvice::Settings,
     "El punto de venta no está habilitado en ARCA para este servicio: revise el punto de venta "
     "en \"Factura electrónica\" o dé de alta el punto de venta en el sitio de ARCA, y vuelva "
     "a enviar."},
    {10007, PendingAdvice::Shop,
     "El tipo de comprobante no corresponde a la condición frente al IVA del comercio: "
     "revísela en Empresa y vuelva a enviar."},
    {600, PendingAdvice::Shop,
     "ARCA no aceptó la firma del comercio: revise el CUIT en Empresa y el certificado en "
     "\"Factura electrónica\", y vuelva a enviar."},
    {601, PendingAdvice::Shop,
     "El CUIT del comercio no es el del certificado: corríjalo en Empresa y vuelva a enviar."},
};

// The code of each "code: message" line, in order.
QList<int> codesOf(const QString &observaciones)
{
    // Matches digits followed by a colon at the start of any line, with spaces allowed around
    // them: "10017: …" yields 10017, and a line without a leading code adds nothing.
    static const QRegularExpression code(QStringLiteral("^\\s*(\\d+)\\s*:"),
                                         QRegularExpression::MultilineOption);
    QList<int> out;
    for (auto it = code.globalMatch(observaciones); it.hasNext();)
        out << it.next().captured(1).toInt();
    return out;
}

} // namespace

QString description(const PendingDocument &p)
{
    QString text = QStringLiteral("%1 Nº %2 del %3")
                       .arg(documentKindTable::captionOf(p.letra))
                       .arg(p.numero)
                       .arg(shoplocale::date(p.fecha));
    // The " a <customer>" part is added only when the joined name is not empty.
    if (!p.cliente.isEmpty())
        text += QStringLiteral(" a %1").arg(p.cliente);
    return text + QStringLiteral(", total %1").arg(p.total.toString());
}

PendingAdvice advice(const PendingDocument &p)
{
    // A row that is not rejected gets waiting advice. Empty observations give the never-sent
    // sentence, and any observation gives the no-answer-yet one.
    if (p.estado != u'R') {
        return {PendingAdvice::Nowhere,
                p.observaciones.isEmpty()
                    ? QStringLiteral("Todavía no se envió a ARCA: se envía solo en cuanto haya "
                                     "conexión, o ahora con \"Enviar\".")
                    : QStringLiteral("ARCA todavía no respondió: se vuelve a enviar solo; si la "
                                     "conexión ya volvió, envíelo ahora con \"Enviar\".")};
    }
    // The first code, in observation order, that the table lists decides the advice. For example,
    // an unlisted code on the first line followed by "10017: …" gives the customer-CUIT advice.
    for (const int code : codesOf(p.observaciones)) {
        for (const CodeAdvice &a : kCodes) {
            if (a.code == code)
                return {a.place, QString::fromUtf8(a.text)};
        }
    }
    // No observation code, or none that the table lists, falls back to the general advice with
    // place Nowhere.
    return {PendingAdvice::Nowhere,
            QStringLiteral("Corrija el dato que indica la observación de ARCA (del cliente en "
                           "Clientes, del comercio en Empresa) y vuelva a enviar.")};
}

QString line(int count)
{
    // Zero or a negative count gives an empty line, so nothing is shown.
    if (count <= 0)
        return {};
    return count == 1 ? QStringLiteral("1 comprobante pendiente de CAE")
                      : QStringLiteral("%1 comprobantes pendientes de CAE").arg(count);
}

} // namespace pendingDocuments
