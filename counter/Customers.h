#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

struct Cliente
{
    int id = 0;
    QString nombres;
    QString apellidos;
};

// Executes a query whose columns are ID, NOMBRES, APELLIDOS and reads its rows. Throws DbError.
QList<Cliente> readCustomers(QSqlQuery &query);

// The customers in identifier order, read in one short transaction. Throws DbError.
QList<Cliente> loadCustomers(const QSqlDatabase &db);
// The customers whose surname is the text, whatever its case. Throws DbError.
QList<Cliente> customersWithSurname(const QSqlDatabase &db, const QString &apellidos);
