/*
 * A customer's balance is the signed sum of document payment lines whose method is of the account
 * kind, minus the receipts stored for that customer. balance gives the single figure, movements
 * lists the same documents and receipts with a running balance, and balances gives every customer
 * whose balance is not zero. receivePayment checks a payment with paymentRefusal and stores it as
 * a receipt with one PAGOS row per method. A token already stored returns the earlier receipt
 * instead of a second one.
 */
#include "CustomerAccount.h"

#include "DocumentKinds.h"
#include "Sql.h"

#include <algorithm>
#include <tuple>

namespace customerAccount {

namespace {

// isWalkIn matches this name trimmed and case-insensitively, and walkInRefusal quotes it.
const QString kWalkIn = QStringLiteral("CONSUMIDOR FINAL");

// Each document's amount on account, signed by its kind: positive is owed. The kind's CASE is
// built from the constant table of kinds, never from input.
QString documentsOnAccountSql()
{
    // Per document, only the lines paid with an account-kind method count. A document paid 60 on
    // account and 40 in cash adds 60 times its kind's sign. The sum comes back as text and is read
    // with sql::moneyText.
    return QStringLiteral("SELECT D.IDF, D.FECHA, D.HORA, D.LETRA, D.NUMERO, "
                          "CAST(SUM(P.IMPORTE * %1) AS VARCHAR(24)) "
                          "FROM DOCUMENTOS D JOIN PAGOS P ON P.IDF = D.IDF "
                          "JOIN MEDIOS_PAGO M ON M.ID = P.ID_MEDIO "
                          "WHERE D.ID_CLIENTE = :cliente AND M.TIPO = :tipo "
                          "GROUP BY D.IDF, D.FECHA, D.HORA, D.LETRA, D.NUMERO")
        .arg(documentKindTable::takingsSignSql(QStringLiteral("D.LETRA")));
}

QVariantMap accountParams(int idCliente)
{
    return {{QStringLiteral(":cliente"), idCliente},
            {QStringLiteral(":tipo"), int(TipoMedio::CuentaCorriente)}};
}

QString numbered(const QString &what, int numero)
{
    // For example, "Recibo" and 12 give "Recibo Nº 12".
    return QStringLiteral("%1 Nº %2").arg(what).arg(numero);
}

std::optional<StoredReceipt> storedByToken(const QSqlDatabase &db, const QString &token)
{
    QSqlQuery q = sql::run(db, QStringLiteral("SELECT ID, NUMERO FROM RECIBOS WHERE TOKEN = :t"),
                           {{QStringLiteral(":t"), token}});
    if (!q.next())
        return std::nullopt;
    // The third value true tells the caller this receipt was found stored earlier rather than
    // stored now.
    return StoredReceipt{q.value(0).toInt(), q.value(1).toInt(), true};
}

StoredReceipt store(const QSqlDatabase &db, const PaymentReceived &p,
                    const std::vector<MedioPago> &medios)
{
    // An empty token skips the check, so every such call stores a new receipt.
    if (!p.token.isEmpty()) {
        if (auto earlier = storedByToken(db, p.token))
            return *earlier;
    }
    QSqlQuery customer = sql::run(db,
                                  QStringLiteral("SELECT APELLIDOS FROM CLIENTES WHERE ID = :id"),
                                  {{QStringLiteral(":id"), p.idCliente}});
    if (!customer.next())
        throw DbError(
            QStringLiteral("El cliente %1 no existe: el pago no se registró.").arg(p.idCliente));
    // The walk-in customer is refused by id 1 or by name.
    if (isWalkIn(p.idCliente, customer.value(0).toString()))
        throw DbError(walkInRefusal());
    // The same checks as the dialogs make, repeated against the methods read just before, so a
    // method deactivated meanwhile is refused here.
    const QString refusal = paymentRefusal(p.pagos, medios);
    if (!refusal.isEmpty())
        throw DbError(refusal);
    Money total;
    for (const PagoLinea &l : p.pagos)
        total += l.importe;

    // ID and NUMERO are sent as 0, and the values the database assigns are read back with
    // RETURNING. An operator of 0 or less and an empty token are stored as NULL.
    QSqlQuery receipt = sql::run(
        db,
        QStringLiteral(
            "INSERT INTO RECIBOS (ID, NUMERO, FECHA, HORA, ID_CLIENTE, ID_OPERADOR, CAJA, "
            "IMPORTE, TOKEN) VALUES (0, 0, "
            ":fecha, :hora, :cliente, :operador, :caja, :importe, :token) "
            "RETURNING ID, NUMERO"),
        {{QStringLiteral(":fecha"), p.when.date()},
         {QStringLiteral(":hora"), p.when.time()},
         {QStringLiteral(":cliente"), p.idCliente},
         {QStringLiteral(":operador"), p.idOperador > 0 ? QVariant(p.idOperador) : QVariant()},
         {QStringLiteral(":caja"), p.caja},
         {QStringLiteral(":importe"), total.toDouble()},
         {QStringLiteral(":token"), p.token.isEmpty() ? QVariant() : QVariant(p.token)}});
    if (!receipt.next())
        throw DbError(QStringLiteral("La base de datos no devolvió el número del recibo."));
    const StoredReceipt stored{receipt.value(0).toInt(), receipt.value(1).toInt(), false};
    // One prepared statement is rebound for each line. A blank reference and instalments of 0 or
    // less are stored as NULL.
    QSqlQuery line = sql::prepare(
        db,
        QStringLiteral("INSERT INTO PAGOS (ID, ID_RECIBO, ID_MEDIO, IMPORTE, REFERENCIA, CUOTAS) "
                       "VALUES (0, :recibo, :medio, :importe, :referencia, :cuotas)"));
    for (const PagoLinea &l : p.pagos) {
        line.bindValue(QStringLiteral(":recibo"), stored.id);
        line.bindValue(QStringLiteral(":medio"), l.idMedio);
        line.bindValue(QStringLiteral(":importe"), l.importe.toDouble());
        line.bindValue(QStringLiteral(":referencia"), l.referencia.trimmed().isEmpty()
                                                          ? QVariant()
                                                          : QVariant(l.referencia.trimmed()));
        line.bindValue(QStringLiteral(":cuotas"), l.cuotas > 0 ? QVariant(l.cuotas) : QVariant());
        sql::exec(line);
    }
    return stored;
}

} // namespace

QString customerName(const QString &apellidos, const QString &nombres)
{
    const QString a = apellidos.trimmed();
    const QString n = nombres.trimmed();
    return n.isEmpty() ? a : a + QStringLiteral(", ") + n;
}

bool isWalkIn(int idCliente, const QString &apellidos)
{
    return idCliente == 1 || apellidos.trimmed().compare(kWalkIn, Qt::CaseInsensitive) == 0;
}

QString walkInRefusal()
{
    return QStringLiteral(
               "«%1» no tiene cuenta corriente: elija un cliente para registrar el pago.")
        .arg(kWalkIn);
}

Money balance(const QSqlDatabase &db, int idCliente)
{
    // One row from RDB$DATABASE; each sum is 0 when it finds nothing. For example, 150 on account
    // in a document of positive sign and receipts of 100 give 50.
    const QString statement =
        QStringLiteral(
            "SELECT CAST(COALESCE((SELECT SUM(P.IMPORTE * %1) FROM DOCUMENTOS D "
            "JOIN PAGOS P ON P.IDF = D.IDF JOIN MEDIOS_PAGO M ON M.ID = P.ID_MEDIO "
            "WHERE D.ID_CLIENTE = :cliente AND M.TIPO = :tipo), 0) "
            "- COALESCE((SELECT SUM(R.IMPORTE) FROM RECIBOS R WHERE R.ID_CLIENTE = :c2), 0) "
            "AS VARCHAR(24)) FROM RDB$DATABASE")
            .arg(documentKindTable::takingsSignSql(QStringLiteral("D.LETRA")));
    QVariantMap params = accountParams(idCliente);
    // The receipts subquery has its own parameter name for the same id.
    params.insert(QStringLiteral(":c2"), idCliente);
    return sql::inTransaction(
        db, [&] { return sql::moneyText(sql::firstValue(db, statement, params)); });
}

std::vector<Movement> movements(const QSqlDatabase &db, int idCliente)
{
    std::vector<Movement> result;
    sql::inTransaction(db, [&] {
        // Cleared inside the body, so each run of it starts from an empty list.
        result.clear();
        QSqlQuery docs = sql::run(db, documentsOnAccountSql(), accountParams(idCliente));
        while (docs.next()) {
            Movement m;
            m.idf = docs.value(0).toInt();
            m.fecha = docs.value(1).toDate();
            m.hora = docs.value(2).toTime();
            m.comprobante = numbered(
                documentKindTable::captionOf(docs.value(3).toString().trimmed()),
                docs.value(4).toInt());
            const Money amount = sql::moneyText(docs.value(5));
            // A negative sum goes to haber as a positive amount, so debe and haber are never
            // negative.
            if (amount < Money())
                m.haber = -amount; // a credit note on account
            else
                m.debe = amount;
            result.push_back(m);
        }
        QSqlQuery receipts = sql::run(
            db,
            QStringLiteral(
                "SELECT ID, FECHA, HORA, NUMERO, CAST(IMPORTE AS VARCHAR(24)) FROM RECIBOS "
                "WHERE ID_CLIENTE = :cliente"),
            {{QStringLiteral(":cliente"), idCliente}});
        while (receipts.next()) {
            Movement m;
            m.idRecibo = receipts.value(0).toInt();
            m.fecha = receipts.value(1).toDate();
            m.hora = receipts.value(2).toTime();
            m.comprobante = numbered(QStringLiteral("Recibo"), receipts.value(3).toInt());
            m.haber = sql::moneyText(receipts.value(4));
            result.push_back(m);
        }
    });
    // By time; at the same second a document before a receipt, each in the order it was stored.
    std::stable_sort(result.begin(), result.end(), [](const Movement &a, const Movement &b) {
        // Documents have idRecibo 0 and receipts idf 0, so the sum is the row's own id and false
        // sorts documents before receipts. For example, document 7 and receipt 3 stored at the
        // same second sort as (…, false, 7) before (…, true, 3).
        return std::tuple(a.fecha, a.hora, a.idRecibo != 0, a.idf + a.idRecibo)
               < std::tuple(b.fecha, b.hora, b.idRecibo != 0, b.idf + b.idRecibo);
    });
    Money running;
    for (Movement &m : result) {
        // For example, debe 100 and then a receipt of 30 give saldo 100 and then 70.
        running += m.debe - m.haber;
        m.saldo = running;
    }
    return result;
}

std::vector<CustomerBalance> balances(const QSqlDatabase &db)
{
    // Account lines keep their kind's sign and receipts are negated, then everything is summed per
    // customer. Zero balances are dropped. Names sort case- and accent-insensitively, with ID
    // breaking ties.
    const QString statement =
        QStringLiteral(
            "SELECT C.ID, C.APELLIDOS, C.NOMBRES, C.NUMDOC, CAST(S.SALDO AS VARCHAR(24)) FROM "
            "(SELECT A.ID_CLIENTE, SUM(A.IMPORTE) AS SALDO FROM ("
            "SELECT D.ID_CLIENTE, P.IMPORTE * %1 AS IMPORTE FROM DOCUMENTOS D "
            "JOIN PAGOS P ON P.IDF = D.IDF JOIN MEDIOS_PAGO M ON M.ID = P.ID_MEDIO "
            "WHERE M.TIPO = :tipo "
            "UNION ALL SELECT R.ID_CLIENTE, -R.IMPORTE FROM RECIBOS R) A "
            "GROUP BY A.ID_CLIENTE) S JOIN CLIENTES C ON C.ID = S.ID_CLIENTE "
            "WHERE S.SALDO <> 0 "
            "ORDER BY C.APELLIDOS COLLATE UNICODE_CI_AI, C.NOMBRES COLLATE UNICODE_CI_AI, C.ID")
            .arg(documentKindTable::takingsSignSql(QStringLiteral("D.LETRA")));
    std::vector<CustomerBalance> result;
    sql::inTransaction(db, [&] {
        result.clear();
        QSqlQuery q = sql::run(db, statement,
                               {{QStringLiteral(":tipo"), int(TipoMedio::CuentaCorriente)}});
        while (q.next())
            result.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).toString(), sql::moneyText(q.value(4))});
    });
    return result;
}

// The first failure found is returned, and an empty string means the payment may be taken. An
// empty list fails first. Each line is then checked in order for a positive amount, a known
// method, an active method and a method not of the account kind. The total is checked only after
// every line passed.
QString paymentRefusal(const std::vector<PagoLinea> &pagos, const std::vector<MedioPago> &medios)
{
    if (pagos.empty())
        return QStringLiteral("Ingrese el importe recibido.");
    Money total;
    for (const PagoLinea &l : pagos) {
        if (l.importe <= Money())
            return QStringLiteral("El importe recibido debe ser mayor que cero.");
        const auto m = std::find_if(medios.begin(), medios.end(),
                                    [&](const MedioPago &m) { return m.id == l.idMedio; });
        if (m == medios.end())
            return QStringLiteral("El medio de pago elegido no existe.");
        if (!m->activo)
            return QStringLiteral("El medio de pago «%1» no está activo.").arg(m->nombre);
        // A receipt pays the account, so it cannot itself be charged to an account.
        if (m->tipo == TipoMedio::CuentaCorriente)
            return QStringLiteral("Un pago de la cuenta corriente no puede hacerse con «%1»: elija "
                                  "otro medio de pago.")
                .arg(m->nombre);
        total += l.importe;
    }
    if (total > money::maxStorable)
        return QStringLiteral("El importe es demasiado grande.");
    return {};
}

StoredReceipt receivePayment(const QSqlDatabase &db, const PaymentReceived &payment)
{
    // The methods are read in a transaction of their own, before the store's.
    const std::vector<MedioPago> medios = pagos::medios(db, false);
    // store checks the token inside this transaction, so a repeated call with the same token
    // returns the receipt already stored.
    return sql::inTransaction(db, [&] { return store(db, payment, medios); });
}

} // namespace customerAccount
