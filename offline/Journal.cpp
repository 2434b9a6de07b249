/*
 * Builds the status texts for a register selling from its local copy, and counts the sales its
 * journal still holds there.
 */
#include "Journal.h"

#include "Sql.h"

namespace journal {

QString estado(int porEnviar)
{
    // The count goes in as given: 3 gives "(3 ventas por enviar)".
    return QStringLiteral("Sin servidor: vendiendo con la copia local (%1 ventas por enviar)")
        .arg(porEnviar);
}

int pendientes(const QSqlDatabase &local, const QString &caja)
{
    // The count is read inside a local transaction, and the lambda's result is returned unchanged.
    return sql::inTransaction(local, [&] {
        return caja.isEmpty()
                   ? sql::firstValue(local, QStringLiteral("SELECT COUNT(*) FROM DOCUMENTOS"))
                         .toInt()
                   : sql::firstValue(
                         local, QStringLiteral("SELECT COUNT(*) FROM DOCUMENTOS WHERE CAJA = :c"),
                         {{QStringLiteral(":c"), caja}})
                         .toInt();
    });
}

QString sinEnviarEnCierre(int porEnviar)
{
    if (porEnviar == 0)
        return {};
    return QStringLiteral("Ventas de esta caja guardadas sin servidor y todavía no enviadas: %1. "
                          "El cierre de caja se puede hacer cuando estén en el servidor.")
        .arg(porEnviar);
}

} // namespace journal
