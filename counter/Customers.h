#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include "Decimal.h"

#include <optional>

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

// A customer's current account as a sale on it is checked: the name, the credit limit (none: no
// limit) and what they owe now (customerAccount::balance).
struct CuentaCliente
{
    int id = 0;
    QString nombre;
    QString apellidos;
    std::optional<Money> limite;
    Money saldo;
};

// The account of the customer, read in one short transaction. Throws DbError.
CuentaCliente cuentaDe(const QSqlDatabase &db, int idCliente);
// Why a sale of `importe` cannot go on the account, in Spanish, or nothing: "CONSUMIDOR FINAL"
// has no account, and the balance after the sale may not exceed the customer's limit.
std::optional<QString> rechazoCuenta(const CuentaCliente &cuenta, Money importe);
