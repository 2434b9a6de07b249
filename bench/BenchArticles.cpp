#include "BenchArticles.h"

#include "Sql.h"

namespace bench {

QString codeOf(int id)
{
    return QString::number(7790000000000LL + id);
}

void addArticles(const QSqlDatabase &db, int count)
{
    sql::inTransaction(db, [&] {
        QSqlQuery q = sql::prepare(db, "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, "
                                       "IVA, ID_RUBRO) VALUES (0, :cod, :des, :pre, 21, 1)");
        for (int i = 1; i <= count; ++i) {
            q.bindValue(":cod", codeOf(i));
            q.bindValue(":des", QStringLiteral("ARTICULO %1").arg(i));
            q.bindValue(":pre", (100 + i % 5000) / 100.0);
            sql::exec(q);
        }
    });
}

int scatteredId(int i, int count)
{
    return 1 + (i * 7919) % count;
}

QString scatteredCode(int i, int count)
{
    return codeOf(scatteredId(i, count));
}

} // namespace bench
