#include "SchemaCatalogue.h"
#include "SchemaSteps.h"
#include "Sql.h"

namespace schema::steps {

using namespace catalogue;

// The search text's function made cheaper; it gives the same texts, so the rows of
// ARTICULOS_BUSQUEDA stay as they are.
void toVersion14(const QSqlDatabase &db)
{
    const QString function = scriptStatement(QStringLiteral("CREATE FUNCTION TEXTO_BUSQUEDA"));
    QStringList step{QStringLiteral("CREATE OR ALTER")
                     + function.mid(QStringLiteral("CREATE").size())};
    recordVersion(step, 14);
    ddl(db, step);
}

// Whether a document names an article is kept on the article (EN_DOCUMENTOS), and the index of
// the lines' articles, which only that question read, goes. The column is committed before the
// rows and the trigger that use it. The articles are marked from the lines sorted once, which
// needs no index: a file of the old program never had one.
void toVersion15(const QSqlDatabase &db)
{
    if (!column(db, QStringLiteral("ARTICULOS"), QStringLiteral("EN_DOCUMENTOS")))
        ddl(db, {QStringLiteral(
                    "ALTER TABLE ARTICULOS ADD EN_DOCUMENTOS SMALLINT DEFAULT 0 NOT NULL")});
    QStringList marks = triggerStatements(db);
    marks << QStringLiteral(
        "MERGE INTO ARTICULOS A USING (SELECT DISTINCT IDART FROM DETALLE_DOC "
        "WHERE IDART > 0) L ON A.ID = L.IDART "
        "WHEN MATCHED AND A.EN_DOCUMENTOS = 0 THEN UPDATE SET EN_DOCUMENTOS = 1");
    ddl(db, marks);
    QStringList step;
    if (indexExists(db, QStringLiteral("IDX_DETALLE_DOC_IDART")))
        step << QStringLiteral("DROP INDEX IDX_DETALLE_DOC_IDART");
    recordVersion(step, 15);
    ddl(db, step);
}

// Whether an article is sold by weight, asked by the counter before it takes a typed fraction.
// An upgraded file marks the articles its lines ever sold by a fraction (the lines read once,
// as for EN_DOCUMENTOS); the shop marks the others in the articles window.
void toVersion17(const QSqlDatabase &db)
{
    if (!column(db, QStringLiteral("ARTICULOS"), QStringLiteral("POR_PESO")))
        ddl(db, {QStringLiteral("ALTER TABLE ARTICULOS ADD POR_PESO SMALLINT")});
    QStringList step = triggerStatements(db);
    step << QStringLiteral("MERGE INTO ARTICULOS A USING (SELECT DISTINCT IDART FROM DETALLE_DOC "
                           "WHERE IDART > 0 AND CANTIDAD <> TRUNC(CANTIDAD)) L ON A.ID = L.IDART "
                           "WHEN MATCHED THEN UPDATE SET POR_PESO = 1");
    recordVersion(step, 17);
    ddl(db, step);
}

} // namespace schema::steps
