#include "Customers.h"

#include "Sql.h"

QList<Cliente> loadCustomers(const QSqlDatabase &db)
{
    return sql::inTransaction(db, [&] {
        QList<Cliente> list;
        QSqlQuery q = sql::prepare(db, QStringLiteral("SELECT ID, NOMBRES, APELLIDOS FROM CLIENTES ORDER BY ID"));
        sql::exec(q);
        while (q.next())
            list.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
        return list;
    });
}
