#include "SaleStore.h"

#include "Sql.h"
#include "Tdm.h"

#include <map>
#include <optional>

namespace {

// The document an earlier store of the same sale left, if any.
std::optional<StoredDocument> storedByToken(const QSqlDatabase &db, const QString &token)
{
    QSqlQuery q = sql::run(db, QStringLiteral("SELECT IDF, NUMERO FROM DOCUMENTOS WHERE TOKEN_VENTA = :tok"),
                           {{QStringLiteral(":tok"), token}});
    if (!q.next())
        return std::nullopt;
    return StoredDocument{q.value(0).toInt(), q.value(1).toInt(), true};
}

} // namespace

StoredDocument GuardarDocumento(const QSqlDatabase &db, const OpenSale &sale, const Usuario &operador,
                                const DatosDeCobro &cobro, const QDateTime &when)
{
    if (sale.isEmpty())
        throw DbError(QStringLiteral("La venta no tiene ninguna línea: no hay nada que cobrar."));
    const QList<SaleLine> lines = sale.linesInEntryOrder();
    const QDate fecha = when.date();
    const QTime hora = when.time();
    const PagoDocumento pago = cobro.pago.value_or(PagoDocumento::contado(sale.total()));
    std::map<int, Quantity> vendido; // by article id
    for (const SaleLine &l : lines) {
        if (l.idArticulo > 0)
            vendido[l.idArticulo] += l.cantidad;
    }

    const QString token = sale.token();
    auto store = [&] {
        if (const auto earlier = storedByToken(db, token))
            return *earlier;
        StoredDocument doc;
        {
            QSqlQuery q = sql::prepare(
                db, QStringLiteral("INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, ID_CLIENTE, LETRA, COSTO_TOTAL, "
                                   "TOTAL, HORA, ID_OPERADOR, TOKEN_VENTA, FORMA_PAGO, PAGO_EFECTIVO, PAGO_TARJETA, "
                                   "VUELTO, CAJA) VALUES (0, 0, :fech, :IDc, :Letra, NULL, :TOT, :HT, :IDoperador, "
                                   ":tok, :forma, :efectivo, :tarjeta, :vuelto, :caja) RETURNING IDF, NUMERO"));
            q.bindValue(QStringLiteral(":fech"), fecha);
            q.bindValue(QStringLiteral(":IDc"), sale.customerId());
            q.bindValue(QStringLiteral(":Letra"), sale.letter());
            q.bindValue(QStringLiteral(":TOT"), sale.total().toDouble());
            q.bindValue(QStringLiteral(":HT"), hora);
            q.bindValue(QStringLiteral(":IDoperador"), operador.id);
            q.bindValue(QStringLiteral(":tok"), token);
            q.bindValue(QStringLiteral(":forma"), int(pago.forma));
            q.bindValue(QStringLiteral(":efectivo"), pago.efectivo.toDouble());
            q.bindValue(QStringLiteral(":tarjeta"), pago.tarjeta.toDouble());
            q.bindValue(QStringLiteral(":vuelto"), pago.vuelto.toDouble());
            q.bindValue(QStringLiteral(":caja"), cobro.caja);
            sql::exec(q);
            if (!q.next())
                throw DbError(QStringLiteral("La base de datos no devolvió el número del comprobante."));
            doc.idf = q.value(0).toInt();
            doc.numero = q.value(1).toInt();
        }
        QSqlQuery line = sql::prepare(
            db, QStringLiteral("INSERT INTO DETALLE_DOC (IDD, IDFAC, IDART, CANTIDAD, PRECIO_VTA, FECHA, OPERADOR, "
                               "IVA, IMPORTE_IVA, IDRUB, DESCRIPCION) VALUES (0, :IdF, :IdAr, :Cant, :Pru, :FEC, "
                               ":OPE, :IV, :IMP_IVA, :RUB, :DES)"));
        for (const SaleLine &l : lines) {
            line.bindValue(QStringLiteral(":IdF"), doc.idf);
            line.bindValue(QStringLiteral(":IdAr"), l.idArticulo);
            line.bindValue(QStringLiteral(":Cant"), l.cantidad.toDouble());
            line.bindValue(QStringLiteral(":Pru"), l.precio.toDouble());
            line.bindValue(QStringLiteral(":FEC"), fecha);
            line.bindValue(QStringLiteral(":OPE"), operador.id);
            line.bindValue(QStringLiteral(":IV"), l.iva.toDouble());
            line.bindValue(QStringLiteral(":IMP_IVA"), l.importeIva.toDouble());
            line.bindValue(QStringLiteral(":RUB"), l.idRubro);
            line.bindValue(QStringLiteral(":DES"), l.descripcion.left(60));
            sql::exec(line);
        }
        // Last, so the rows other registers also sell stay locked briefly, and in the order of
        // the article's id: two sales of the same articles in any order then never wait for
        // each other in a circle (which Firebird reports only after its deadlock timeout).
        QSqlQuery stock = sql::prepare(
            db, QStringLiteral("UPDATE ARTICULOS SET CANTIDAD_V = COALESCE(CANTIDAD_V, 0) + CAST(:q AS NUMERIC(9,3)) "
                               "WHERE ID = :id"));
        for (const auto &[id, cantidad] : vendido) {
            stock.bindValue(QStringLiteral(":q"), cantidad.toDouble());
            stock.bindValue(QStringLiteral(":id"), id);
            sql::exec(stock);
        }
        return doc;
    };

    std::optional<DbError> failure;
    try {
        return sql::inTransaction(db, store);
    } catch (const DbError &e) {
        failure = e;
    }
    // The failure may have come after the commit reached the database, its answer lost with the
    // connection: the sale's token says whether it was stored. A lost connection is opened again
    // first, and a sale it did not store is stored then.
    const bool lost = Tdm::isLost(db);
    std::optional<StoredDocument> earlier;
    bool known = false;
    try {
        if (!lost || Tdm::reopenLost(db)) {
            earlier = sql::inTransaction(db, [&] { return storedByToken(db, token); });
            known = true;
            if (!earlier && lost)
                return sql::inTransaction(db, store);
        }
    } catch (const DbError &) {
        known = false;
    }
    if (earlier)
        return *earlier;
    if (!known)
        throw DbError(QStringLiteral("Se perdió la conexión con la base de datos y no se sabe aún si la venta se "
                                     "guardó. La venta sigue abierta: cóbrela otra vez cuando vuelva la "
                                     "conexión; si ya estaba guardada, no se guardará dos veces."),
                      *failure);
    if (failure->isDiskFull())
        throw DbError(QStringLiteral("La venta no se guardó; sigue abierta. El disco de la base de datos está "
                                     "lleno: libere espacio y vuelva a cobrarla."),
                      *failure);
    throw DbError(QStringLiteral("La venta no se guardó; sigue abierta.\n\n") + failure->message(), *failure);
}
