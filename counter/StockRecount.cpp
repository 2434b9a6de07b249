#include "StockRecount.h"

#include "DocumentKinds.h"
#include "Sql.h"

namespace recuento {

namespace {

constexpr int kPendiente = 0;
constexpr int kCorregido = 1;
constexpr int kRechazado = 2;

// What the old rule took out of each article's stock beyond what the document's kind takes out:
// every kind took its quantities out (a sign of 1), each kind now its own sign. Only documents
// this program stored (they carry a sale token) took anything out: the old program never
// touched the stock when it stored a sale.
const QString &correctionSql()
{
    static const QString statement =
        QStringLiteral(
            "SELECT A.ID, A.CODIGO, A.DESCRIPCION, "
            "CAST(COALESCE(A.CANTIDAD_C, 0) - COALESCE(A.CANTIDAD_V, 0) AS VARCHAR(24)), "
            "CAST(X.DEMAS AS VARCHAR(24)) FROM (SELECT L.IDART AS IDART, "
            "SUM(L.CANTIDAD * (1 - %1)) AS DEMAS FROM DETALLE_DOC L "
            "JOIN DOCUMENTOS D ON D.IDF = L.IDFAC "
            "WHERE L.IDFAC <= (SELECT MAX(HASTA_IDF) FROM RECUENTO_STOCK WHERE ESTADO = 0) "
            "AND D.TOKEN_VENTA IS NOT NULL "
            "AND L.IDART > 0 GROUP BY L.IDART) X "
            "JOIN ARTICULOS A ON A.ID = X.IDART WHERE X.DEMAS <> 0 ORDER BY A.ID")
            .arg(documentKindTable::stockOutSignSql(QStringLiteral("D.LETRA")));
    return statement;
}

struct Correccion
{
    Diferencia diferencia;
    Quantity demas; // taken out too much: given back to the stock
};

// Inside the caller's transaction.
QList<Correccion> read(const QSqlDatabase &db)
{
    QSqlQuery q = sql::run(db, correctionSql());
    QList<Correccion> out;
    while (q.next()) {
        Correccion c;
        c.diferencia.idArticulo = q.value(0).toInt();
        c.diferencia.codigo = q.value(1).toString().trimmed();
        c.diferencia.descripcion = q.value(2).toString().trimmed();
        c.diferencia.ahora = sql::decimalText<Quantity>(q.value(3));
        c.demas = sql::decimalText<Quantity>(q.value(4));
        c.diferencia.despues = c.diferencia.ahora + c.demas;
        out.append(c);
    }
    return out;
}

// Inside the caller's transaction.
bool isPending(const QSqlDatabase &db)
{
    return sql::firstValue(db, QStringLiteral("SELECT 1 FROM RECUENTO_STOCK WHERE ESTADO = :p"),
                           {{QStringLiteral(":p"), kPendiente}})
        .isValid();
}

// Closes the pending offer with that state; false when none was pending. Two registers closing
// it at once conflict on its row: the later one is tried again and finds it closed.
bool close(const QSqlDatabase &db, int estado)
{
    if (!isPending(db))
        return false;
    sql::run(db, QStringLiteral("UPDATE RECUENTO_STOCK SET ESTADO = :e WHERE ESTADO = :p"),
             {{QStringLiteral(":e"), estado}, {QStringLiteral(":p"), kPendiente}});
    return true;
}

} // namespace

bool pendiente(const QSqlDatabase &db)
{
    return sql::inTransaction(db, [&] { return isPending(db); });
}

QList<Diferencia> diferencias(const QSqlDatabase &db)
{
    return sql::inTransaction(db, [&] {
        QList<Diferencia> out;
        for (const Correccion &c : read(db))
            out.append(c.diferencia);
        return out;
    });
}

int aplicar(const QSqlDatabase &db)
{
    return sql::inTransaction(db, [&] {
        // Read before the offer is closed: the correction covers the documents it names.
        const QList<Correccion> correcciones = read(db);
        if (!close(db, kCorregido))
            throw DbError(
                QStringLiteral("El stock ya se corrigió o se decidió no corregirlo; no se "
                               "cambió nada."));
        for (const Correccion &c : correcciones) {
            sql::run(
                db,
                QStringLiteral("UPDATE ARTICULOS SET CANTIDAD_V = COALESCE(CANTIDAD_V, 0) - :d "
                               "WHERE ID = :id"),
                {{QStringLiteral(":d"), c.demas.toDouble()},
                 {QStringLiteral(":id"), c.diferencia.idArticulo}});
        }
        return int(correcciones.size());
    });
}

void rechazar(const QSqlDatabase &db)
{
    sql::inTransaction(db, [&] { close(db, kRechazado); });
}

} // namespace recuento
