#include "SaleStore.h"

#include "Sql.h"

#include <map>

StoredDocument GuardarDocumento(const QSqlDatabase &db, const OpenSale &sale, const Usuario &operador,
                                const QDateTime &when)
{
    if (sale.isEmpty())
        throw DbError(QStringLiteral("La venta no tiene ninguna línea: no hay nada que cobrar."));
    const QList<SaleLine> lines = sale.linesInEntryOrder();
    const QDate fecha = when.date();
    const QTime hora = when.time();
    std::map<int, Quantity> vendido; // by article id
    for (const SaleLine &l : lines) {
        if (l.idArticulo > 0)
            vendido[l.idArticulo] += l.cantidad;
    }

    return sql::inTransaction(db, [&] {
        StoredDocument doc;
        {
            QSqlQuery q = sql::prepare(
                db, QStringLiteral("INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, ID_CLIENTE, LETRA, COSTO_TOTAL, "
                                   "TOTAL, HORA, ID_OPERADOR) VALUES (0, 0, :fech, :IDc, :Letra, NULL, :TOT, :HT, "
                                   ":IDoperador) RETURNING IDF, NUMERO"));
            q.bindValue(QStringLiteral(":fech"), fecha);
            q.bindValue(QStringLiteral(":IDc"), sale.customerId());
            q.bindValue(QStringLiteral(":Letra"), sale.letter());
            q.bindValue(QStringLiteral(":TOT"), sale.total().toDouble());
            q.bindValue(QStringLiteral(":HT"), hora);
            q.bindValue(QStringLiteral(":IDoperador"), operador.id);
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
    });
}
