#include "DbError.h"
#include "SchemaCatalogue.h"
#include "SchemaSteps.h"
#include "Sql.h"

namespace schema::steps {

namespace {

using namespace catalogue;

bool sequenceExists(const QSqlDatabase &db, const QString &name)
{
    return exists(db, QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = :n"),
                  {{QStringLiteral(":n"), name}});
}

// The tables, sequences and columns of the payments, each made when the file lacks it (an
// interrupted start leaves some). Firebird uses a new table only after its transaction commits.
void makeObjects(const QSqlDatabase &db)
{
    QStringList objects;
    for (const char *table : {"MEDIOS_PAGO", "RECIBOS", "PAGOS", "CIERRES_CAJA_MEDIOS"}) {
        if (!tableExists(db, QLatin1String(table)))
            objects << scriptStatement(QStringLiteral("CREATE TABLE ") + QLatin1String(table));
    }
    for (const char *sequence : {"GEN_MEDIOS_PAGO_ID", "GEN_RECIBOS_ID", "GEN_PAGOS_ID"}) {
        if (!sequenceExists(db, QLatin1String(sequence)))
            objects << scriptStatement(QStringLiteral("CREATE SEQUENCE ")
                                       + QLatin1String(sequence));
    }
    if (!column(db, QStringLiteral("CLIENTES"), QStringLiteral("LIMITE_CREDITO")))
        objects << QStringLiteral("ALTER TABLE CLIENTES ADD LIMITE_CREDITO NUMERIC(18,2)");
    if (!column(db, QStringLiteral("CIERRES_CAJA"), QStringLiteral("HASTA_RECIBO")))
        objects << QStringLiteral(
            "ALTER TABLE CIERRES_CAJA ADD HASTA_RECIBO INTEGER DEFAULT 0 NOT NULL");
    ddl(db, objects);
    ddl(db, triggerStatements(db));
}

// Every document's cash and card become rows of PAGOS, in one transaction that checks, before it
// commits, that each document's rows add up to its cash plus card to the cent; a document whose
// payment cannot become rows (a negative amount, written by hand) stops the upgrade with nothing
// converted. The old program never said whether a card was debit or credit: its card payments
// go to a method "Tarjeta" of their own, added inactive only when there are any, so the closings
// and reports still tell them apart and no new sale is paid with it.
void convertPayments(const QSqlDatabase &db)
{
    sql::inTransaction(db, [&] {
        if (!sql::firstValue(db, QStringLiteral("SELECT 1 FROM MEDIOS_PAGO ROWS 1")).isValid()) {
            for (const QString &s : scriptStatements(QStringLiteral("INSERT INTO MEDIOS_PAGO ")))
                sql::execDirect(db, s);
            sql::execDirect(db,
                            scriptStatement(QStringLiteral("ALTER SEQUENCE GEN_MEDIOS_PAGO_ID")));
        }
        if (sql::firstValue(
                db, QStringLiteral("SELECT 1 FROM DOCUMENTOS WHERE PAGO_TARJETA > 0 ROWS 1"))
                .isValid()
            && !sql::firstValue(
                    db, QStringLiteral("SELECT 1 FROM MEDIOS_PAGO WHERE NOMBRE = 'Tarjeta'"))
                    .isValid())
            sql::execDirect(
                db,
                QStringLiteral("INSERT INTO MEDIOS_PAGO (ID, NOMBRE, TIPO, ABRE_CAJON, DA_VUELTO, "
                               "CUOTAS, ACTIVO, ORDEN) SELECT 0, 'Tarjeta', 1, 0, 0, 0, 0, "
                               "MAX(ORDEN) + 1 FROM MEDIOS_PAGO"));
        // Rows of an earlier, interrupted try are made again from the columns.
        sql::execDirect(db, QStringLiteral("DELETE FROM PAGOS WHERE IDF IS NOT NULL"));
        sql::execDirect(db, QStringLiteral("INSERT INTO PAGOS (ID, IDF, ID_MEDIO, IMPORTE) "
                                           "SELECT 0, IDF, 1, PAGO_EFECTIVO FROM DOCUMENTOS "
                                           "WHERE PAGO_EFECTIVO > 0 ORDER BY IDF"));
        sql::execDirect(db,
                        QStringLiteral("INSERT INTO PAGOS (ID, IDF, ID_MEDIO, IMPORTE) "
                                       "SELECT 0, d.IDF, m.ID, d.PAGO_TARJETA FROM DOCUMENTOS d "
                                       "JOIN MEDIOS_PAGO m ON m.NOMBRE = 'Tarjeta' "
                                       "WHERE d.PAGO_TARJETA > 0 ORDER BY d.IDF"));
        const QVariant wrong = sql::firstValue(
            db,
            QStringLiteral("SELECT d.NUMERO FROM DOCUMENTOS d "
                           "WHERE COALESCE(d.PAGO_EFECTIVO, 0) + COALESCE(d.PAGO_TARJETA, 0) <> "
                           "COALESCE((SELECT SUM(p.IMPORTE) FROM PAGOS p WHERE p.IDF = d.IDF), 0) "
                           "ORDER BY d.NUMERO ROWS 1"));
        if (wrong.isValid())
            throw DbError(
                QStringLiteral(
                    "No se pudo actualizar la base de datos: los pagos del documento Nº %1 "
                    "no pasan a la nueva tabla de pagos sin cambiar su importe (¿un importe "
                    "negativo?). No se cambió nada; corríjalo y vuelva a abrir el programa.")
                    .arg(wrong.toInt()));
    });
}

} // namespace

// Payment methods and payments as rows: the methods, receipts, each document's payments, the
// closings' takings by method and the customers' credit limit. The change given stays in
// DOCUMENTOS.VUELTO; the columns of cash and card go once their rows add up.
void toVersion9(const QSqlDatabase &db)
{
    // An old program's file that an earlier release took as far as version 8 without them.
    ensureDocumentKeys(db);
    makeObjects(db);
    convertPayments(db);
    QStringList step = missingIndexStatements(db);
    // The payments are rows now; the change stays.
    for (const char *old : {"FORMA_PAGO", "PAGO_EFECTIVO", "PAGO_TARJETA"}) {
        if (column(db, QStringLiteral("DOCUMENTOS"), QLatin1String(old)))
            step << QStringLiteral("ALTER TABLE DOCUMENTOS DROP ") + QLatin1String(old);
    }
    recordVersion(step, 9);
    ddl(db, step);
}

} // namespace schema::steps
