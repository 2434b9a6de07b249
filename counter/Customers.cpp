#include "Customers.h"

#include "Sql.h"

QList<Cliente> readCustomers(QSqlQuery &query)
{
    sql::exec(query);
    QList<Cliente> list;
    while (query.next())
        list.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString()});
    return list;
}

QList<Cliente> loadCustomers(const QSqlDatabase &db)
{
    return sql::inTransaction(db, [&] {
        QSqlQuery q = sql::prepare(db, QStringLiteral("SELECT ID, NOMBRES, APELLIDOS FROM CLIENTES ORDER BY ID"));
        return readCustomers(q);
    });
}

QList<Cliente> customersWithSurname(const QSqlDatabase &db, const QString &apellidos)
{
    return sql::inTransaction(db, [&] {
        QSqlQuery q = sql::prepare(db, QStringLiteral("SELECT ID, NOMBRES, APELLIDOS FROM CLIENTES "
                                                      "WHERE UPPER(APELLIDOS) = UPPER(:apellidos) ORDER BY ID"));
        q.bindValue(QStringLiteral(":apellidos"), apellidos);
        return readCustomers(q);
    });
}
