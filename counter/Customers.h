#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

struct Cliente
{
    int id = 0;
    QString nombres;
    QString apellidos;
};

// The customers in identifier order, read in one short transaction. Throws DbError.
QList<Cliente> loadCustomers(const QSqlDatabase &db);
