#pragma once

#include "IniFile.h"
#include "Options.h"
#include "SaleCounter.h"
#include "TestDatabase.h"

// The counter over a fresh database: the open sale, options with their defaults (the scale
// prefixes among them) and the counter's routines. Each test adds the articles it needs.
struct CounterFixture
{
    TestDatabase t;
    OpenSale sale;
    IniFile settings{TestDatabase::scratchFolder() + QStringLiteral("/counter.ini")};
    Options options{settings};
    SaleCounter counter{t.dm, sale, options};

    // The article of the code; the test fails when there is none.
    Articulo articulo(const QString &code) const;
};

// The sale's articles of the counter's tests and what they are sold in.
namespace counterfixture {

// 779 LECHE ENTERA at 10,00 and 21 % (100 bought, none sold), 123 PAN at 12,50 and 10,5 %
// (50 bought), 999 CARO at 123.456,78 and 21 %.
void addArticles(const QSqlDatabase &db);
// The article of the code in that database; the test program stops when there is none.
Articulo articulo(const QSqlDatabase &db, const QString &code);
// n whole units.
Quantity units(int n);
// The text the sale's grid shows in a cell.
QString cell(const OpenSale &sale, int row, int column);
// An amount in cents as the counter shows it.
QString amountText(qint64 cents);

// The counter over the articles of addArticles.
struct Counter : CounterFixture
{
    Counter() { addArticles(t.dm.DB); }
};

} // namespace counterfixture
