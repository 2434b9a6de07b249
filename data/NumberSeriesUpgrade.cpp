#include "SchemaCatalogue.h"
#include "SchemaSteps.h"

namespace schema::steps {

using namespace catalogue;

bool exceptionExists(const QSqlDatabase &db, const QString &name)
{
    return exists(db, QStringLiteral("SELECT 1 FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = :n"),
                  {{QStringLiteral(":n"), name}});
}

// The documents' trigger refuses a number given outside the register's own series. The exception
// it raises is committed before the trigger that names it.
void toVersion16(const QSqlDatabase &db)
{
    if (!exceptionExists(db, QStringLiteral("NUMERO_FUERA_DE_SERIE")))
        ddl(db, {scriptStatement(QStringLiteral("CREATE EXCEPTION NUMERO_FUERA_DE_SERIE"))});
    QStringList step = triggerStatements(db);
    recordVersion(step, 16);
    ddl(db, step);
}

} // namespace schema::steps
