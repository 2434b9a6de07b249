/*
 * Reads the payment methods from MEDIOS_PAGO and builds the SQL that totals takings per method
 * over documents and receipts.
 */
#include "PaymentMethods.h"

#include "DocumentKinds.h"
#include "Sql.h"

namespace pagos {

std::vector<MedioPago> medios(const QSqlDatabase &db, bool soloActivos)
{
    return sql::inTransaction(db, [&] {
        QSqlQuery q = sql::run(
            db,
            QStringLiteral("SELECT ID, NOMBRE, TIPO, ABRE_CAJON, DA_VUELTO, CUOTAS, ACTIVO, "
                           "ORDEN FROM MEDIOS_PAGO WHERE ACTIVO = 1 OR :todos = 1 "
                           "ORDER BY ORDEN, ID"),
            {{QStringLiteral(":todos"), soloActivos ? 0 : 1}});
        std::vector<MedioPago> out;
        while (q.next()) {
            // Columns are read by position in the SELECT's order; each flag is true only when
            // stored as 1, and TIPO becomes a TipoMedio by its number.
            out.push_back({q.value(0).toInt(), q.value(1).toString(), TipoMedio(q.value(2).toInt()),
                           q.value(3).toInt() == 1, q.value(4).toInt() == 1,
                           q.value(5).toInt() == 1, q.value(6).toInt() == 1, q.value(7).toInt()});
        }
        return out;
    });
}

QString porMedioSql(const QString &documentos, const QString &recibos)
{
    // Document payments are multiplied by the sign their kind gives, and receipt payments count as
    // they are; the sum is cast to VARCHAR so the decimal arrives as text.
    return QStringLiteral(
               "SELECT m.ID, m.NOMBRE, m.TIPO, COUNT(*), CAST(SUM(x.IMPORTE) AS VARCHAR(24)) FROM ("
               "SELECT p.ID_MEDIO, p.IMPORTE * %1 AS IMPORTE FROM DOCUMENTOS d "
               "JOIN PAGOS p ON p.IDF = d.IDF WHERE %2 "
               "UNION ALL SELECT p.ID_MEDIO, p.IMPORTE FROM RECIBOS r "
               "JOIN PAGOS p ON p.ID_RECIBO = r.ID WHERE %3"
               ") x JOIN MEDIOS_PAGO m ON m.ID = x.ID_MEDIO "
               "GROUP BY m.ORDEN, m.ID, m.NOMBRE, m.TIPO ORDER BY m.ORDEN, m.ID")
        .arg(documentKindTable::takingsSignSql(QStringLiteral("d.LETRA")), documentos, recibos);
}

} // namespace pagos
