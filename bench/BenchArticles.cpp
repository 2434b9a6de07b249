/*
 * Thin wrappers over the shop generator, plus picks scattered across identifiers 1..count.
 */
#include "BenchArticles.h"

#include "ShopGenerator.h"

namespace bench {

QString codeOf(int id)
{
    return shopgen::articleCode(id);
}

void addArticles(const QSqlDatabase &db, int count)
{
    shopgen::addArticles(db, count);
}

int scatteredId(int i, int count)
{
    // Multiplying by 7919 spreads consecutive picks: with count 1000, i=1 gives 920 and i=2 gives
    // 839.
    return 1 + (i * 7919) % count;
}

QString scatteredCode(int i, int count)
{
    return shopgen::articleCode(scatteredId(i, count));
}

} // namespace bench
