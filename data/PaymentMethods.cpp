#include "PaymentMethods.h"

#include "Sql.h"

namespace pagos {

std::vector<MedioPago> medios(const QSqlDatabase &db, bool soloActivos)
{
    return sql::inTransaction(db, [&] {
        QSqlQuery q = sql::run(db, QStringLiteral("SELECT ID, NOMBRE, TIPO, ABRE_CAJON, DA_VUELTO, CUOTAS, ACTIVO, "
                                                  "ORDEN FROM MEDIOS_PAGO WHERE ACTIVO = 1 OR :todos = 1 "
                                                  "ORDER BY ORDEN, ID"),
                               {{QStringLiteral(":todos"), soloActivos ? 0 : 1}});
        std::vector<MedioPago> out;
        while (q.next()) {
            out.push_back({q.value(0).toInt(), q.value(1).toString(), TipoMedio(q.value(2).toInt()),
                           q.value(3).toInt() == 1, q.value(4).toInt() == 1, q.value(5).toInt() == 1,
                           q.value(6).toInt() == 1, q.value(7).toInt()});
        }
        return out;
    });
}

} // namespace pagos
