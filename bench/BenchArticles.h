#pragma once

#include <QSqlDatabase>
#include <QString>

// The articles the benchmarks run against: those of the shop generator, codes 7790000000001
// onwards, "ARTICULO n", prices from 1.00 to 50.99. Into a fresh database the identifiers run
// 1..count, from the database's sequence, so articles added later by the program continue after
// them.
namespace bench {

void addArticles(const QSqlDatabase &db, int count);
// The code of the article with this identifier.
QString codeOf(int id);
// The code and the identifier of the i-th article picked, spread over the whole table.
int scatteredId(int i, int count);
QString scatteredCode(int i, int count);

} // namespace bench
