#pragma once

#include <QSqlDatabase>
#include <QString>

// The quick add of an article by code, description and sale price; every other field takes the
// values of articles::defaultValue. One transaction, committed at once.
namespace quickadd {

struct Result
{
    bool stored = false;
    int id = 0;
    // The Spanish sentence that refused it or the database's error; empty when stored.
    QString error;
};

// price is the text of the price box: a number with at most two decimals (the locale's
// separator or a point), not negative. Refused without storing anything: an empty code or
// description, a code over 15 characters or one another article has, a description over 60
// characters, a price that is no such number.
Result agregar(const QSqlDatabase &db, const QString &codigo, const QString &descripcion,
               const QString &precio);

} // namespace quickadd
