/*
 * Backs the counter's tests. It inserts fixed articles through testdb, looks articles up by code
 * and stops the program when one is missing, and turns counts and cents into the Quantity and
 * Money texts the sale grid shows.
 */
#include "CounterFixture.h"

#include <QTest>

Articulo CounterFixture::articulo(const QString &code) const
{
    return counterfixture::articulo(t.dm.DB, code);
}

namespace counterfixture {

void addArticles(const QSqlDatabase &db)
{
    testdb::addArticle(db, {10, "779", "LECHE ENTERA", 10.00, 21, 1, 100, 0});
    testdb::addArticle(db, {11, "123", "PAN", 12.50, 10.5, 1, 50, {}});
    testdb::addArticle(db, {12, "999", "CARO", 123456.78, 21, 1, {}, {}});
}

Articulo articulo(const QSqlDatabase &db, const QString &code)
{
    const auto found = articulos::porCodigo(db, code);
    if (!found)
        qFatal("article %s not found", qPrintable(code));
    return *found;
}

Quantity units(int n)
{
    return Quantity::fromUnits(n * Quantity::unit);
}

QString cell(const OpenSale &sale, int row, int column)
{
    return sale.data(sale.index(row, column)).toString();
}

QString amountText(qint64 cents)
{
    // Cents go straight into Money::fromUnits; 1050 is shown as Money prints ten and a half.
    return Money::fromUnits(cents).toString();
}

} // namespace counterfixture
