/*
 * Reads customers and checks sales on account. The list readers prepare a statement and share
 * readCustomers inside a short transaction. cuentaDe joins a customer's name and limit with the
 * balance customerAccount computes, and rechazoCuenta decides from that record alone whether a
 * sale may go on the account.
 */
#include "Customers.h"

#include "CustomerAccount.h"
#include "OpenSale.h"
#include "Sql.h"

QList<Cliente> readCustomers(QSqlQuery &query)
{
    // The caller prepares and binds the query; it is executed here.
    sql::exec(query);
    QList<Cliente> list;
    while (query.next())
        list.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString()});
    return list;
}

QList<Cliente> loadCustomers(const QSqlDatabase &db)
{
    return sql::inTransaction(db, [&] {
        QSqlQuery q = sql::prepare(
            db, QStringLiteral("SELECT ID, NOMBRES, APELLIDOS FROM CLIENTES ORDER BY ID"));
        return readCustomers(q);
    });
}

QList<Cliente> customersWithSurname(const QSqlDatabase &db, const QString &apellidos)
{
    return sql::inTransaction(db, [&] {
        QSqlQuery q = sql::prepare(
            db, QStringLiteral("SELECT ID, NOMBRES, APELLIDOS FROM CLIENTES "
                               "WHERE UPPER(APELLIDOS) = UPPER(:apellidos) ORDER BY ID"));
        q.bindValue(QStringLiteral(":apellidos"), apellidos);
        return readCustomers(q);
    });
}

CuentaCliente cuentaDe(const QSqlDatabase &db, int idCliente)
{
    CuentaCliente c;
    c.id = idCliente;
    // An unknown customer leaves nombre empty, which rechazoCuenta treats as having no account.
    sql::inTransaction(db, [&] {
        QSqlQuery q = sql::run(
            db,
            QStringLiteral("SELECT TRIM(COALESCE(NOMBRES, '') || ' ' || APELLIDOS), "
                           "CAST(LIMITE_CREDITO AS VARCHAR(24)), APELLIDOS "
                           "FROM CLIENTES WHERE ID = :id"),
            {{QStringLiteral(":id"), idCliente}});
        if (q.next()) {
            c.nombre = q.value(0).toString();
            c.apellidos = q.value(2).toString();
            // A NULL limit leaves limite empty, meaning no limit.
            if (!q.value(1).isNull())
                c.limite = sql::moneyText(q.value(1));
        }
    });
    // The balance is read by its own call, outside the transaction above.
    c.saldo = customerAccount::balance(db, idCliente);
    return c;
}

std::optional<QString> rechazoCuenta(const CuentaCliente &cuenta, Money importe)
{
    if (cuenta.nombre.isEmpty() || customerAccount::isWalkIn(cuenta.id, cuenta.apellidos))
        return QStringLiteral("Para cobrar en cuenta corriente elija primero el cliente (F10): "
                              "%1 no tiene cuenta.")
            .arg(OpenSale::kInitialCustomer);
    // For example, saldo 3000 plus importe 2500 against a limit of 5000 gives 5500 and is refused;
    // reaching exactly the limit is allowed.
    if (cuenta.limite && cuenta.saldo + importe > *cuenta.limite)
        return QStringLiteral(
                   "%1 supera su límite de crédito: debe %2, con esta venta %3, y su límite es %4.")
            .arg(cuenta.nombre, cuenta.saldo.toString(), (cuenta.saldo + importe).toString(),
                 cuenta.limite->toString());
    return std::nullopt;
}
