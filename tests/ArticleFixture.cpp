/*
 * Fills ARTICULOS through testdb::run with plain SQL, either one row per call or twelve hundred
 * rows in a single statement.
 */
#include "ArticleFixture.h"

#include "TestDatabase.h"

#include <QApplication>
#include <QWidget>

namespace articlefixture {

void addArticle(const QSqlDatabase &db, const QString &codigo, const QString &descripcion)
{
    testdb::run(db, "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, ID_RUBRO) "
                    "VALUES (0, :c, :d, 10, 1)",
                {{":c", codigo}, {":d", descripcion}});
}

void addNumberedArticles(const QSqlDatabase &db)
{
    // The loop runs inside the database as one EXECUTE BLOCK, so 1200 rows cost a single round
    // trip; each code is 'C' joined to the counter.
    testdb::run(db, "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 1200) DO BEGIN "
                    "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, ID_RUBRO) "
                    "VALUES (0, 'C' || :i, 'X', 1, 1); "
                    "i = i + 1; END END");
}

} // namespace articlefixture
