#include "SaleStore.h"

#include "DocumentKinds.h"
#include "ExecuteBlock.h"
#include "Sql.h"
#include "Tdm.h"

#include <algorithm>
#include <optional>

namespace {

// A sale goes to the server in one EXECUTE BLOCK, a long one in a few: one round trip instead of
// one per line and per article, which is where a busy server spent its time. A block may name
// at most 256 tables and hold 64 KB of text: this many lines keep it well below both.
constexpr int kLinesPerBlock = 40;

struct Sale
{
    const OpenSale &open;
    const Usuario &operador;
    const PagoDocumento &pago;
    const QString &caja;
    const std::optional<FiscalDocument> &fiscal;
    int numero;
    QDate fecha;
    QTime hora;
};

// One PAGOS row per way the sale was paid, for the document in the variable IDF.
void addPayments(sql::ExecuteBlock &block, const PagoDocumento &pago)
{
    const auto col = [&](const char *column, const QVariant &value) {
        return block.param(QStringLiteral("PAGOS.") + QLatin1String(column), value);
    };
    for (const PagoLinea &p : pago.pagos) {
        block.add(
            QStringLiteral("INSERT INTO PAGOS (ID, IDF, ID_MEDIO, IMPORTE, REFERENCIA, CUOTAS) "
                           "VALUES (0, :IDF, %1, %2, %3, %4)")
                .arg(col("ID_MEDIO", p.idMedio), col("IMPORTE", p.importe.toDouble()),
                     col("REFERENCIA", p.referencia.isEmpty()
                                           ? QVariant(QMetaType::fromType<QString>())
                                           : QVariant(p.referencia.left(40))),
                     col("CUOTAS", p.cuotas > 0 ? QVariant(p.cuotas)
                                                : QVariant(QMetaType::fromType<int>()))));
    }
}

// The first block: nothing when the sale's token is stored already (YA = 1), else the document.
// Its IDF and NUMERO come back, and the variable IDF holds it for the lines that follow.
sql::ExecuteBlock documentBlock(const Sale &s)
{
    sql::ExecuteBlock block;
    const auto doc = [&](const char *column, const QVariant &value) {
        return block.param(QStringLiteral("DOCUMENTOS.") + QLatin1String(column), value);
    };
    block.returns(QStringLiteral("IDF INTEGER, NUMERO INTEGER, YA SMALLINT"));
    block.add(QStringLiteral("YA = 0"));
    const QString token = doc("TOKEN_VENTA", s.open.token());
    block.add(QStringLiteral("SELECT 1, IDF, NUMERO FROM DOCUMENTOS WHERE TOKEN_VENTA = %1 "
                             "INTO :YA, :IDF, :NUMERO")
                  .arg(token));
    block.beginIf(QStringLiteral("YA = 0"));
    // The lines' trigger leaves the marks of their articles to addArticles (see schema.sql).
    block.declare(QStringLiteral("MARCADOS INTEGER"));
    block.add(
        QStringLiteral("MARCADOS = RDB$SET_CONTEXT('USER_TRANSACTION', 'ARTICULOS_MARCADOS', 1)"));
    block.add(
        QStringLiteral(
            "INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, ID_CLIENTE, LETRA, COSTO_TOTAL, TOTAL, "
            "HORA, ID_OPERADOR, TOKEN_VENTA, VUELTO, CAJA) "
            "VALUES (0, %1, %2, %3, %4, NULL, %5, %6, %7, %8, %9, %10) "
            "RETURNING IDF, NUMERO INTO :IDF, :NUMERO")
            .arg(doc("NUMERO", s.numero))
            .arg(doc("FECHA", s.fecha), doc("ID_CLIENTE", s.open.customerId()),
                 doc("LETRA", documentKindTable::storedLetter(s.open.letter())),
                 doc("TOTAL", s.open.total().toDouble()), doc("HORA", s.hora),
                 doc("ID_OPERADOR", s.operador.id), token, doc("VUELTO", s.pago.vuelto.toDouble()),
                 doc("CAJA", s.caja)));
    addPayments(block, s.pago);
    return block;
}

// The block's room for lines: the smallest of these that holds them. A handful of shapes, each
// prepared once per connection, where a block the size of each sale would be prepared for every
// sale (with forty lines, longer than storing them).
constexpr int kLineShapes[] = {1, 5, 10, 20, kLinesPerBlock};

void addLines(sql::ExecuteBlock &block, const QString &idf, const Sale &s,
              const QList<SaleLine> &lines)
{
    const auto col = [&](const char *column, const QVariant &value) {
        return block.param(QStringLiteral("DETALLE_DOC.") + QLatin1String(column), value);
    };
    const QString fecha = col("FECHA", s.fecha);
    const QString operador = col("OPERADOR", s.operador.id);
    const QString count = block.typedParam(QStringLiteral("INTEGER"), int(lines.size()));
    const int room = *std::find_if(std::begin(kLineShapes), std::end(kLineShapes),
                                   [&](int n) { return n >= lines.size(); });
    for (int i = 0; i < room; ++i) {
        // The room left over is bound to NULLs, and skipped.
        const SaleLine l = i < lines.size() ? lines.at(i) : SaleLine{};
        const bool used = i < lines.size();
        const auto value = [&](const QVariant &v) { return used ? v : QVariant(v.metaType()); };
        block.add(QStringLiteral("IF (%1 > %2) THEN INSERT INTO DETALLE_DOC (IDD, IDFAC, IDART, "
                                 "CANTIDAD, PRECIO_VTA, FECHA, OPERADOR, IVA, IMPORTE_IVA, IDRUB, "
                                 "DESCRIPCION) VALUES (0, %3, %4, %5, %6, %7, %8, %9, %10, %11, ")
                      .arg(count, QString::number(i), idf, col("IDART", value(l.idArticulo)),
                           col("CANTIDAD", value(l.cantidad.toDouble())),
                           col("PRECIO_VTA", value(l.precio.toDouble())), fecha, operador,
                           col("IVA", value(l.iva.toDouble())),
                           col("IMPORTE_IVA", value(l.importeIva.toDouble())),
                           col("IDRUB", value(l.idRubro)))
                  + col("DESCRIPCION", value(l.descripcion.left(60))) + u')');
    }
}

// Moves each article's quantity out of its stock (into it for a kind that gives goods back), from
// the document's stored lines, and marks the article as named by a document (EN_DOCUMENTOS); a
// kind that moves no stock only marks those not marked yet. Last, so the rows other registers
// also sell stay locked briefly, and in the order of the article's id: two sales of the same
// articles in any order then never wait for each other in a circle (which Firebird reports only
// after its deadlock timeout). That order is why the lines' trigger leaves the marks to this step.
void addArticles(sql::ExecuteBlock &block, const QString &idf, int out)
{
    block.declare(QStringLiteral("ART TYPE OF COLUMN ARTICULOS.ID"));
    block.declare(QStringLiteral("VENDIDO NUMERIC(18,3)"));
    // "IDART + 0": the lines of this document, sorted, and never an index over every line sold.
    const QString lines = QStringLiteral("FOR SELECT IDART + 0, SUM(CANTIDAD) FROM DETALLE_DOC "
                                         "WHERE IDFAC = %1 AND IDART + 0 > 0 GROUP BY 1 ORDER BY 1 "
                                         "INTO :ART, :VENDIDO DO ")
                              .arg(idf);
    if (out == 0) {
        block.add(lines
                  + QStringLiteral("UPDATE ARTICULOS SET EN_DOCUMENTOS = 1 "
                                   "WHERE ID = :ART AND EN_DOCUMENTOS = 0"));
        return;
    }
    block.add(lines
              + QStringLiteral("UPDATE ARTICULOS SET CANTIDAD_V = COALESCE(CANTIDAD_V, 0) "
                               "%1 :VENDIDO, EN_DOCUMENTOS = 1 WHERE ID = :ART")
                    .arg(out > 0 ? QStringLiteral("+") : QStringLiteral("-")));
}

StoredDocument storeSale(sql::BlockTransaction &tx, const Sale &s, const QList<SaleLine> &lines)
{
    const bool allInOne = lines.size() <= kLinesPerBlock;
    const int out = documentKindTable::effectOf(s.open.letter()).stockOut;
    sql::ExecuteBlock first = documentBlock(s);
    addLines(first, QStringLiteral(":IDF"), s, lines.mid(0, kLinesPerBlock));
    if (s.fiscal)
        fiscalDocument::addRow(first, QStringLiteral(":IDF"), *s.fiscal, s.caja);
    if (allInOne)
        addArticles(first, QStringLiteral(":IDF"), out);
    first.endIf();
    const QVariantList row = tx.run(first);
    const StoredDocument doc{row.value(0).toInt(), row.value(1).toInt(), row.value(2).toInt() == 1};
    if (doc.yaGuardado || allInOne)
        return doc;
    for (qsizetype at = kLinesPerBlock; at < lines.size(); at += kLinesPerBlock) {
        sql::ExecuteBlock more;
        addLines(more, more.param(QStringLiteral("DOCUMENTOS.IDF"), doc.idf), s,
                 lines.mid(at, kLinesPerBlock));
        tx.run(more);
    }
    sql::ExecuteBlock articles;
    addArticles(articles, articles.param(QStringLiteral("DOCUMENTOS.IDF"), doc.idf), out);
    tx.run(articles);
    return doc;
}

} // namespace

std::optional<StoredDocument> storedByToken(const QSqlDatabase &db, const QString &token)
{
    QSqlQuery q = sql::run(
        db, QStringLiteral("SELECT IDF, NUMERO FROM DOCUMENTOS WHERE TOKEN_VENTA = :tok"),
        {{QStringLiteral(":tok"), token}});
    if (!q.next())
        return std::nullopt;
    return StoredDocument{q.value(0).toInt(), q.value(1).toInt(), true};
}

StoredDocument GuardarDocumento(const QSqlDatabase &db, const OpenSale &sale,
                                const Usuario &operador, const DatosDeCobro &cobro,
                                const QDateTime &when)
{
    if (sale.isEmpty())
        throw DbError(OpenSale::kNadaQueCobrar);
    const QList<SaleLine> lines = sale.linesInEntryOrder();
    const PagoDocumento pago =
        cobro.pago.value_or(PagoDocumento::contado(sale.total())).segunTipo(sale.letter());
    const Sale s{sale,         operador,     pago,        cobro.caja,
                 cobro.fiscal, cobro.numero, when.date(), when.time()};
    const QString token = sale.token();
    const auto store = [&] {
        return sql::inTransactionOf<sql::BlockTransaction>(
            db, [&](sql::BlockTransaction &tx) { return storeSale(tx, s, lines); });
    };

    std::optional<DbError> failure;
    try {
        return store();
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
                return store();
        }
    } catch (const DbError &) {
        known = false;
    }
    if (earlier)
        return *earlier;
    if (!known)
        throw DbError(
            QStringLiteral(
                "Se perdió la conexión con la base de datos y no se sabe aún si la venta se "
                "guardó. La venta sigue abierta: cóbrela otra vez cuando vuelva la "
                "conexión; si ya estaba guardada, no se guardará dos veces."),
            *failure);
    if (failure->isDiskFull())
        throw DbError(QStringLiteral(
                          "La venta no se guardó; sigue abierta. El disco de la base de datos está "
                          "lleno: libere espacio y vuelva a cobrarla."),
                      *failure);
    throw DbError(QStringLiteral("La venta no se guardó; sigue abierta.\n\n") + failure->message(),
                  *failure);
}
