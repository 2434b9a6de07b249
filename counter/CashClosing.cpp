/*
 * Builds, reads and stores a register's cash closings. Each public function runs in one
 * transaction. readLast finds the register's highest-numbered closing together with its method
 * rows. nextClosing starts the following closing where that one's document and receipt ranges
 * ended and carries its float forward; readSales and readMethods then fill in counts and takings
 * for the range up to the given bounds. guardar reads again with the bounds the operator saw,
 * refuses when another closing was stored meanwhile, then inserts the closing and its method rows.
 */
#include "CashClosing.h"

#include "DocumentKinds.h"
#include "Sql.h"

#include <climits>

namespace cierre {

namespace {

// A NULL column, such as MIN or MAX over no rows or a stored closing without documents, becomes
// nullopt rather than 0, so "no document" stays apart from a document numbered 0.
std::optional<int> number(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

// A row of id, name, kind, count and amount.
CierreMedio medioOf(const QSqlQuery &q)
{
    // The column order is fixed by the caller's SELECT. The amount goes through sql::moneyText,
    // which is why the statements cast money columns to VARCHAR.
    return {q.value(0).toInt(), q.value(1).toString(), TipoMedio(q.value(2).toInt()),
            q.value(3).toInt(), sql::moneyText(q.value(4))};
}

// Inside the caller's transaction.
std::optional<CierreCaja> readLast(const QSqlDatabase &db, const QString &caja)
{
    // FIRST 1 with ORDER BY NUMERO DESC picks the register's highest-numbered closing. The LEFT
    // JOIN keeps the closing when its operator's user row is gone, and the name then reads empty.
    QSqlQuery q = sql::run(
        db,
        QStringLiteral("SELECT FIRST 1 C.ID, C.NUMERO, C.FECHA, C.HORA, C.ID_OPERADOR, U.NOMBRE, "
                       "C.DOCUMENTOS, C.PRIMER_DOC, C.ULTIMO_DOC, C.HASTA_IDF, "
                       "CAST(C.FONDO AS VARCHAR(24)), CAST(C.EFECTIVO AS VARCHAR(24)), "
                       "CAST(C.VUELTO AS VARCHAR(24)), CAST(C.TARJETA AS VARCHAR(24)), "
                       "CAST(C.CONTADO AS VARCHAR(24)), C.HASTA_RECIBO "
                       "FROM CIERRES_CAJA C LEFT JOIN USUARIOS U ON U.ID = C.ID_OPERADOR "
                       "WHERE C.CAJA = :caja ORDER BY C.NUMERO DESC"),
        {{QStringLiteral(":caja"), caja}});
    // No row means the register was never closed; nextClosing then starts at number 1 from
    // identifier 0.
    if (!q.next())
        return std::nullopt;
    CierreCaja c;
    c.id = q.value(0).toInt();
    c.numero = q.value(1).toInt();
    c.caja = caja;
    // The date and time are stored in two columns and joined back here.
    c.cuando = QDateTime(q.value(2).toDate(), q.value(3).toTime());
    c.idOperador = q.value(4).toInt();
    c.operador = q.value(5).toString().trimmed();
    c.documentos = q.value(6).toInt();
    c.primerDoc = number(q.value(7));
    c.ultimoDoc = number(q.value(8));
    c.hastaIdf = q.value(9).toInt();
    c.fondo = sql::moneyText(q.value(10));
    c.efectivo = sql::moneyText(q.value(11));
    c.vuelto = sql::moneyText(q.value(12));
    c.tarjeta = sql::moneyText(q.value(13));
    c.contado = sql::moneyText(q.value(14));
    c.hastaRecibo = q.value(15).toInt();
    // The LEFT JOIN keeps rows whose method no longer exists in MEDIOS_PAGO, with a fixed fallback
    // kind. The name comes from the closing's own row, not from the method.
    QSqlQuery m = sql::run(
        db,
        QStringLiteral("SELECT c.ID_MEDIO, c.NOMBRE, COALESCE(m.TIPO, 5), c.CANTIDAD, "
                       "CAST(c.IMPORTE AS VARCHAR(24)) FROM CIERRES_CAJA_MEDIOS c "
                       "LEFT JOIN MEDIOS_PAGO m ON m.ID = c.ID_MEDIO "
                       "WHERE c.ID_CIERRE = :id ORDER BY m.ORDEN, c.ID_MEDIO"),
        {{QStringLiteral(":id"), c.id}});
    while (m.next())
        c.medios.push_back(medioOf(m));
    return c;
}

// The takings of the register by method: its documents' payments after c.desdeIdf up to
// c.hastaIdf, with their kind's sign, and its receipts' after c.desdeRecibo up to hastaRecibo.
// Cash and card totals follow from them. Inside the caller's transaction.
void readMethods(const QSqlDatabase &db, CierreCaja &c, int hastaRecibo)
{
    // Built once, on the first call. The register and bounds are bound twice under distinct names,
    // one set for the document filter and one for the receipt filter.
    static const QString statement = pagos::porMedioSql(
        QStringLiteral("d.CAJA = :caja AND d.IDF > :desde AND d.IDF <= :hasta"),
        QStringLiteral("r.CAJA = :cajaRecibos AND r.ID > :desdeRecibo AND r.ID <= :hastaRecibo"));
    // Finds the last receipt actually inside (desdeRecibo, hastaRecibo]. With INT_MAX from
    // pendiente, this is the register's newest receipt.
    QSqlQuery r = sql::run(
        db,
        QStringLiteral("SELECT MAX(ID) FROM RECIBOS WHERE CAJA = :caja AND ID > :desde "
                       "AND ID <= :hasta"),
        {{QStringLiteral(":caja"), c.caja},
         {QStringLiteral(":desde"), c.desdeRecibo},
         {QStringLiteral(":hasta"), hastaRecibo}});
    // With no receipt in the range, MAX gives NULL and the end stays at the start. For example,
    // desdeRecibo 40 with nothing above it gives hastaRecibo 40, so the next closing starts at 40
    // again and nothing is skipped.
    c.hastaRecibo = r.next() && !r.value(0).isNull() ? r.value(0).toInt() : c.desdeRecibo;
    // The receipt bound used here is the one just narrowed, so the totals and the stored
    // hastaRecibo cover the same receipts.
    QSqlQuery q = sql::run(db, statement,
                           {{QStringLiteral(":caja"), c.caja},
                            {QStringLiteral(":desde"), c.desdeIdf},
                            {QStringLiteral(":hasta"), c.hastaIdf},
                            {QStringLiteral(":cajaRecibos"), c.caja},
                            {QStringLiteral(":desdeRecibo"), c.desdeRecibo},
                            {QStringLiteral(":hastaRecibo"), c.hastaRecibo}});
    // Starts from empty rows and totals whatever c held, since efectivo and tarjeta are rebuilt
    // only from the rows below.
    c.medios.clear();
    c.efectivo = Money();
    c.tarjeta = Money();
    while (q.next()) {
        const CierreMedio m = medioOf(q);
        // Only the cash and card kinds feed these two totals; rows of other kinds are kept in
        // medios but add to neither. For example, cash rows of 1000 and -200 (a credit note's)
        // give efectivo 800.
        if (m.tipo == TipoMedio::Efectivo)
            c.efectivo += m.importe;
        else if (m.tipo == TipoMedio::Tarjeta)
            c.tarjeta += m.importe;
        c.medios.push_back(m);
    }
}

// The register's documents after c.desdeIdf up to `hasta`: their count, numbers, last
// identifier and the change given go into c, with the sign its kind gives the takings (a credit
// note's money went out of the drawer); then the takings by method, receipts up to hastaRecibo
// included. Inside the caller's transaction.
void readSales(const QSqlDatabase &db, CierreCaja &c, int hasta, int hastaRecibo)
{
    // %1 is replaced once by the SQL expression documentKindTable gives for each row's LETRA, so
    // each document's change is multiplied by its kind's sign before summing. COALESCE turns the
    // NULL sum of an empty range into 0.
    static const QString statement =
        QStringLiteral("SELECT COUNT(*), MIN(NUMERO), MAX(NUMERO), MAX(IDF), "
                       "CAST(COALESCE(SUM(VUELTO * %1), 0) AS VARCHAR(24)) "
                       "FROM DOCUMENTOS "
                       "WHERE CAJA = :caja AND IDF > :desde AND IDF <= :hasta")
            .arg(documentKindTable::takingsSignSql(QStringLiteral("LETRA")));
    QSqlQuery q = sql::run(db, statement,
                           {{QStringLiteral(":caja"), c.caja},
                            {QStringLiteral(":desde"), c.desdeIdf},
                            {QStringLiteral(":hasta"), hasta}});
    // An aggregate without GROUP BY returns one row even over no documents, so this fires only
    // when the database returns nothing at all.
    if (!q.next())
        throw DbError(QStringLiteral("La base de datos no devolvió las ventas de la caja."));
    c.documentos = q.value(0).toInt();
    c.primerDoc = number(q.value(1));
    c.ultimoDoc = number(q.value(2));
    // With no documents in the range, hastaIdf stays at desdeIdf. For example, desdeIdf 500 and no
    // new documents give hastaIdf 500, and the next closing again starts after 500.
    c.hastaIdf = q.value(3).isNull() ? c.desdeIdf : q.value(3).toInt();
    c.vuelto = sql::moneyText(q.value(4));
    // Runs after hastaIdf is set from the documents actually found, so the payments summed belong
    // to the documents counted here.
    readMethods(db, c, hastaRecibo);
}

// The next closing of the register after `last`, with the sales up to `hasta`.
CierreCaja nextClosing(const QSqlDatabase &db, const QString &caja,
                       const std::optional<CierreCaja> &last, int hasta, int hastaRecibo)
{
    CierreCaja c;
    c.caja = caja;
    // Both ranges start, exclusive, where the last closing's ended. For example, last numero 7
    // with hastaIdf 1200 gives numero 8 covering IDF > 1200.
    c.numero = last ? last->numero + 1 : 1;
    c.desdeIdf = last ? last->hastaIdf : 0;
    c.desdeRecibo = last ? last->hastaRecibo : 0;
    // The last closing's float is only a proposal; guardar replaces it with the value typed.
    c.fondo = last ? last->fondo : Money();
    readSales(db, c, hasta, hastaRecibo);
    return c;
}

} // namespace

std::optional<CierreCaja> ultimo(const QSqlDatabase &db, const QString &caja)
{
    // The closing row and its method rows are read in the same transaction.
    return sql::inTransaction(db, [&] { return readLast(db, caja); });
}

CierreCaja pendiente(const QSqlDatabase &db, const QString &caja)
{
    // INT_MAX as both upper bounds takes every document and receipt after the last closing;
    // readSales and readMethods narrow them to the last ones actually found.
    return sql::inTransaction(
        db, [&] { return nextClosing(db, caja, readLast(db, caja), INT_MAX, INT_MAX); });
}

CierreCaja guardar(const QSqlDatabase &db, const CierreCaja &visto, Money fondo, Money contado,
                   const Usuario &operador, const QDateTime &when)
{
    return sql::inTransaction(db, [&] {
        const std::optional<CierreCaja> last = readLast(db, visto.caja);
        // Uses visto's upper bounds, so a sale stored after the operator opened the closing is
        // left for the next one and the figures match what was counted against.
        CierreCaja c = nextClosing(db, visto.caja, last, visto.hastaIdf, visto.hastaRecibo);
        // A different number or start point means another closing was stored after visto was read;
        // storing this one would overlap its range, so the throw leaves before any insert.
        if (c.numero != visto.numero || c.desdeIdf != visto.desdeIdf
            || c.desdeRecibo != visto.desdeRecibo)
            throw DbError(QStringLiteral("Mientras tanto se guardó otro cierre de la caja %1: "
                                         "vuelva a abrir el cierre y cuente otra vez.")
                              .arg(visto.caja));
        c.fondo = fondo;
        c.contado = contado;
        c.cuando = QDateTime(when.date(), when.time());
        c.idOperador = operador.id;
        c.operador = operador.nombre;
        // ID is sent as 0 and the identifier actually stored is read back through RETURNING.
        QSqlQuery q = sql::prepare(
            db,
            QStringLiteral(
                "INSERT INTO CIERRES_CAJA (ID, CAJA, NUMERO, FECHA, HORA, ID_OPERADOR, "
                "DOCUMENTOS, PRIMER_DOC, ULTIMO_DOC, HASTA_IDF, FONDO, EFECTIVO, VUELTO, "
                "TARJETA, ESPERADO, CONTADO, DIFERENCIA, HASTA_RECIBO) VALUES (0, :caja, :numero, "
                ":fecha, :hora, :operador, :docs, :primero, :ultimo, :hasta, :fondo, :efectivo, "
                ":vuelto, :tarjeta, :esperado, :contado, :diferencia, :hastaRecibo) RETURNING ID"));
        // An absent document number is bound as a typed null int, so PRIMER_DOC and ULTIMO_DOC are
        // stored as NULL, which readLast turns back into nullopt.
        const auto optional = [](const std::optional<int> &n) {
            return n ? QVariant(*n) : QVariant(QMetaType::fromType<int>());
        };
        q.bindValue(QStringLiteral(":caja"), c.caja);
        q.bindValue(QStringLiteral(":numero"), c.numero);
        q.bindValue(QStringLiteral(":fecha"), c.cuando.date());
        q.bindValue(QStringLiteral(":hora"), c.cuando.time());
        q.bindValue(QStringLiteral(":operador"), c.idOperador);
        q.bindValue(QStringLiteral(":docs"), c.documentos);
        q.bindValue(QStringLiteral(":primero"), optional(c.primerDoc));
        q.bindValue(QStringLiteral(":ultimo"), optional(c.ultimoDoc));
        q.bindValue(QStringLiteral(":hasta"), c.hastaIdf);
        q.bindValue(QStringLiteral(":fondo"), c.fondo.toDouble());
        q.bindValue(QStringLiteral(":efectivo"), c.efectivo.toDouble());
        q.bindValue(QStringLiteral(":vuelto"), c.vuelto.toDouble());
        q.bindValue(QStringLiteral(":tarjeta"), c.tarjeta.toDouble());
        // ESPERADO and DIFERENCIA are stored as computed now. For example, fondo 5000, efectivo
        // 12000, vuelto 700 and contado 16000 give esperado 16300 and diferencia -300.
        q.bindValue(QStringLiteral(":esperado"), c.esperado().toDouble());
        q.bindValue(QStringLiteral(":contado"), c.contado.toDouble());
        q.bindValue(QStringLiteral(":diferencia"), c.diferencia().toDouble());
        q.bindValue(QStringLiteral(":hastaRecibo"), c.hastaRecibo);
        sql::exec(q);
        // RETURNING yields one row holding the new ID, read with next() after exec.
        if (!q.next())
            throw DbError(QStringLiteral("La base de datos no devolvió el número del cierre."));
        c.id = q.value(0).toInt();
        // One row per method with payments, linked by the ID just returned, inside the same
        // transaction as the closing row.
        for (const CierreMedio &m : c.medios)
            sql::run(db,
                     QStringLiteral(
                         "INSERT INTO CIERRES_CAJA_MEDIOS (ID_CIERRE, ID_MEDIO, NOMBRE, CANTIDAD, "
                         "IMPORTE) VALUES (:cierre, :medio, :nombre, :cantidad, :importe)"),
                     {{QStringLiteral(":cierre"), c.id},
                      {QStringLiteral(":medio"), m.idMedio},
                      {QStringLiteral(":nombre"), m.nombre},
                      {QStringLiteral(":cantidad"), m.cantidad},
                      {QStringLiteral(":importe"), m.importe.toDouble()}});
        return c;
    });
}

} // namespace cierre
