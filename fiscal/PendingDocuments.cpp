#include "PendingDocuments.h"

#include "Sql.h"

#include <QSqlQuery>

namespace pendingDocuments {

namespace {

// ESTADO has its own index; the register narrows the few rows it finds.
const QString kWhere = QStringLiteral(
    " WHERE f.ESTADO IN ('P', 'R') AND (:todas = 1 OR f.CAJA = :caja)");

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
    const QString estado = sql::inTransaction(db, [&] {
        return sql::firstValue(db,
                               QStringLiteral("SELECT ESTADO FROM COMPROBANTES_FISCALES "
                                              "WHERE IDF = :idf"),
                               {{QStringLiteral(":idf"), idf}})
            .toString();
    });
    return estado.isEmpty() ? QChar() : estado.at(0);
}

QList<PendingDocument> list(const QSqlDatabase &db, const QString &caja)
{
    return sql::inTransaction(db, [&] {
        QSqlQuery q = sql::run(
            db,
            QStringLiteral(
                "SELECT f.IDF, d.NUMERO, d.FECHA, TRIM(d.LETRA), "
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
            p.cliente = q.value(4).toString();
            p.total = Money::fromUnits(q.value(5).toLongLong());
            p.caja = q.value(6).toString();
            p.ptoVta = q.value(7).toInt();
            p.cbteTipo = q.value(8).toInt();
            p.cbteNro = q.value(9);
            p.estado = q.value(10).toString().front();
            p.intentos = q.value(11).toInt();
            p.observaciones = q.value(12).toString();
            out << p;
        }
        return out;
    });
}

QString line(int count)
{
    if (count <= 0)
        return {};
    return count == 1 ? QStringLiteral("1 comprobante pendiente de CAE")
                      : QStringLiteral("%1 comprobantes pendientes de CAE").arg(count);
}

} // namespace pendingDocuments
