#include "SchemaCatalogue.h"
#include "SchemaSteps.h"
#include "Sql.h"

namespace schema::steps {

namespace {

using namespace catalogue;

// The tables the registers copy, each given a change counter.
const char *const kCopied[] = {"ARTICULOS", "RUBRO",   "CLIENTES",
                               "USUARIOS",  "EMPRESA", "MEDIOS_PAGO"};

} // namespace

// The change counter of the tables the registers copy (see BORRADOS in schema.sql). The columns,
// tables and function are committed before the triggers and indexes that use them; every row
// stored so far takes a value, so a register's first copy and the later ones agree on them.
void toVersion12(const QSqlDatabase &db)
{
    QStringList columnsStep;
    for (const char *table : kCopied) {
        if (!column(db, QLatin1String(table), QStringLiteral("CAMBIO")))
            columnsStep
                << QStringLiteral("ALTER TABLE %1 ADD CAMBIO BIGINT").arg(QLatin1String(table));
    }
    ddl(db, columnsStep);

    QStringList objects;
    for (const char *table : {"BORRADOS", "COPIA_SERVIDOR"}) {
        if (!tableExists(db, QLatin1String(table)))
            objects << scriptStatement(QStringLiteral("CREATE TABLE ") + QLatin1String(table));
    }
    if (!exists(db, QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = :n"),
                {{QStringLiteral(":n"), QStringLiteral("GEN_CAMBIOS")}}))
        objects << scriptStatement(QStringLiteral("CREATE SEQUENCE GEN_CAMBIOS"));
    ddl(db, objects);
    if (!functionExists(db, QStringLiteral("CAMBIO_NUEVO")))
        ddl(db, {scriptStatement(QStringLiteral("CREATE FUNCTION CAMBIO_NUEVO"))});

    QStringList step;
    for (const char *table : kCopied)
        step << QStringLiteral("UPDATE %1 SET CAMBIO = NEXT VALUE FOR GEN_CAMBIOS "
                               "WHERE CAMBIO IS NULL")
                    .arg(QLatin1String(table));
    step << triggerStatements(db) << missingIndexStatements(db);
    recordVersion(step, 12);
    ddl(db, step);
}

} // namespace schema::steps
