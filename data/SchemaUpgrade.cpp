#include "SchemaUpgrade.h"

#include "AppPaths.h"
#include "DbError.h"
#include "Login.h"
#include "SchemaCatalogue.h"
#include "SchemaSteps.h"
#include "Sql.h"
#include "Tdm.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace schema {

namespace {

using namespace catalogue;

QString text(const char *s)
{
    return QString::fromLatin1(s);
}

const QStringList kTables = {"ARTICULOS", "RUBRO",      "CLIENTES",   "USUARIOS",
                             "EMPRESA",   "DOCUMENTOS", "DETALLE_DOC"};

// Which generator gives which identifier; the triggers of the script use the same names.
struct Identifier
{
    const char *table;
    const char *column;
    const char *generator;
};
constexpr Identifier kIdentifiers[] = {
    {"ARTICULOS", "ID", "GEN_ARTICULOS_ID"},     {"RUBRO", "ID", "GEN_RUBRO_ID"},
    {"CLIENTES", "ID", "GEN_CLIENTES_ID"},       {"USUARIOS", "ID", "GEN_USUARIOS_ID"},
    {"DOCUMENTOS", "IDF", "GEN_DOCUMENTOS_IDF"}, {"DETALLE_DOC", "IDD", "GEN_DETALLE_DOC_IDD"},
};

const QRegularExpression &createTrigger()
{
    static const QRegularExpression re(QStringLiteral("^CREATE TRIGGER (\\w+) FOR (\\w+)"));
    return re;
}

constexpr int kCharsetNone = 0;
constexpr int kCharsetOctets = 1;
constexpr int kCharsetUtf8 = 4;
constexpr int kTypeChar = 14;
constexpr int kTypeVarchar = 37;
constexpr int kCodigoLength = 15; // ARTICULOS.CODIGO

// A text column of another character set becomes UTF8 with the same letters. Firebird does not
// change a column's character set in place, so the text moves into a new column that then takes
// the old one's name, place and indexes. Bytes stored without a character set (NONE) are
// windows-1252 (the old Windows program's) unless they read as UTF-8.
void convertToUtf8(const QSqlDatabase &db, const QString &table, const Column &c)
{
    const QString type =
        QStringLiteral("%1(%2)").arg(c.type == kTypeChar ? "CHAR" : "VARCHAR").arg(c.length);
    const QString t = ident(table);
    const QString old = ident(c.name);
    const QString tmp = ident(c.name + QStringLiteral("_UTF8"));
    if (column(db, table, c.name + QStringLiteral("_UTF8")))
        ddl(db,
            {QStringLiteral("ALTER TABLE %1 DROP %2").arg(t, tmp)}); // left by an interrupted start
    ddl(db, {QStringLiteral("ALTER TABLE %1 ADD %2 %3 CHARACTER SET UTF8").arg(t, tmp, type)});
    if (c.charset == kCharsetNone) {
        // Text that is valid UTF-8 is taken as such; any other is windows-1252.
        ddl(db, {QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE k CHAR(8) CHARACTER SET OCTETS; "
                     "DECLARE v %3 CHARACTER SET NONE; "
                     "BEGIN FOR SELECT RDB$DB_KEY, %2 FROM %1 WHERE %2 IS NOT NULL INTO :k, :v DO "
                     "BEGIN "
                     "  BEGIN UPDATE %1 SET %4 = CAST(:v AS %3 CHARACTER SET UTF8) WHERE "
                     "RDB$DB_KEY = :k; "
                     "  WHEN ANY DO UPDATE %1 SET %4 = CAST(:v AS %3 CHARACTER SET WIN1252) "
                     "              WHERE RDB$DB_KEY = :k; "
                     "  END "
                     "END END")
                     .arg(t, old, type, tmp)});
    } else {
        ddl(db, {QStringLiteral("UPDATE %1 SET %2 = %3").arg(t, tmp, old)});
    }

    QStringList finish;
    const QStringList creates = indexesOn(db, table, c.name, &finish);
    finish << QStringLiteral("ALTER TABLE %1 DROP %2").arg(t, old)
           << QStringLiteral("ALTER TABLE %1 ALTER %2 TO %3").arg(t, tmp, old)
           << QStringLiteral("ALTER TABLE %1 ALTER %2 POSITION %3").arg(t, old).arg(c.position + 1);
    if (c.notNull)
        finish << QStringLiteral("ALTER TABLE %1 ALTER %2 SET NOT NULL").arg(t, old);
    ddl(db, finish + creates);
}

// A column the database must compute (Firebird lets a stored one be replaced, not altered).
void ensureComputed(const QSqlDatabase &db, const QString &table, const QString &name,
                    const QString &definition)
{
    const std::optional<Column> c = column(db, table, name);
    if (c && c->computed)
        return;
    if (c)
        ddl(db, {QStringLiteral("ALTER TABLE %1 DROP %2").arg(ident(table), ident(name))});
    ddl(db,
        {QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(ident(table), ident(name), definition)});
}

// Generators from the highest identifier stored, whatever values the old file's generators had.
QStringList generatorStatements(const QSqlDatabase &db)
{
    return sql::inTransaction(db, [&] {
        QStringList out;
        for (const Identifier &id : kIdentifiers) {
            const qint64 max = sql::firstValue(
                                   db, QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2")
                                           .arg(ident(text(id.column)), ident(text(id.table))))
                                   .toLongLong();
            const QString gen = ident(text(id.generator));
            if (!sql::firstValue(
                     db,
                     QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = :n"),
                     {{QStringLiteral(":n"), text(id.generator)}})
                     .isValid())
                out << QStringLiteral("CREATE SEQUENCE %1 START WITH %2").arg(gen).arg(max);
            else if (sql::firstValue(
                         db, QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(gen))
                         .toLongLong()
                     < max)
                out << QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2").arg(gen).arg(max);
        }
        return out;
    });
}

// The old file's own insert triggers go: they may take identifiers from generators of their own,
// and they would hold on to the columns this step replaces. The script's triggers take their place.
void dropOldInsertTriggers(const QSqlDatabase &db)
{
    QStringList ours;
    for (const QString &s : script()) {
        if (const auto m = createTrigger().match(s); m.hasMatch())
            ours << m.captured(1);
    }
    QStringList drops;
    sql::inTransaction(db, [&] {
        QSqlQuery q = sql::run(
            db, QStringLiteral(
                    "SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME) FROM RDB$TRIGGERS "
                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$TRIGGER_TYPE = 1"));
        while (q.next()) {
            if (kTables.contains(q.value(1).toString()) && !ours.contains(q.value(0).toString()))
                drops << QStringLiteral("DROP TRIGGER %1").arg(ident(q.value(0).toString()));
        }
    });
    ddl(db, drops);
}

// The identifiers that a new database keys and the old program's file left without a key: the
// payments and the fiscal rows refer to the documents by IDF.
struct OldKey
{
    const char *table;
    const char *column;
};
constexpr OldKey kOldKeys[] = {{"DOCUMENTOS", "IDF"}, {"DETALLE_DOC", "IDD"}};
constexpr int kListedRepeats = 10;

bool hasPrimaryKey(const QSqlDatabase &db, const QString &table)
{
    return exists(db,
                  QStringLiteral("SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE "
                                 "RDB$RELATION_NAME = :t AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
                  {{QStringLiteral(":t"), table}});
}

// The repeated and empty identifiers that keep the column from being a key, as a Spanish
// sentence; empty when there are none.
QString keyObstacles(const QSqlDatabase &db, const OldKey &key)
{
    const QString table = text(key.table);
    const QString col = text(key.column);
    return sql::inTransaction(db, [&] {
        QStringList found;
        QSqlQuery repeated = sql::run(
            db, QStringLiteral("SELECT %1, COUNT(*) FROM %2 WHERE %1 IS NOT NULL GROUP BY %1 "
                               "HAVING COUNT(*) > 1 ORDER BY %1 ROWS %3")
                    .arg(ident(col), ident(table))
                    .arg(kListedRepeats + 1));
        QStringList values;
        while (repeated.next()) {
            if (values.size() == kListedRepeats) {
                values << QStringLiteral("y otros");
                break;
            }
            values << QStringLiteral("%1 (%2 filas)")
                          .arg(repeated.value(0).toLongLong())
                          .arg(repeated.value(1).toLongLong());
        }
        if (!values.isEmpty())
            found << QStringLiteral("%1 repetido: %2").arg(col, values.join(QStringLiteral(", ")));
        const qint64 empty = sql::firstValue(
                                 db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NULL")
                                         .arg(ident(table), ident(col)))
                                 .toLongLong();
        if (empty > 0)
            found << (empty == 1 ? QStringLiteral("1 fila sin %1").arg(col)
                                 : QStringLiteral("%1 filas sin %2").arg(empty).arg(col));
        return found.isEmpty()
                   ? QString()
                   : QStringLiteral("%1: %2").arg(table, found.join(QStringLiteral("; ")));
    });
}

} // namespace

namespace steps {

using namespace catalogue;

void ensureDocumentKeys(const QSqlDatabase &db)
{
    QList<OldKey> missing;
    QStringList obstacles;
    for (const OldKey &key : kOldKeys) {
        if (hasPrimaryKey(db, text(key.table)))
            continue;
        missing << key;
        if (const QString o = keyObstacles(db, key); !o.isEmpty())
            obstacles << o;
    }
    if (!obstacles.isEmpty())
        throw DbError(
            QStringLiteral(
                "No se pudo actualizar la base de datos: cada documento necesita un número interno "
                "propio (IDF en la tabla DOCUMENTOS) y cada línea de documento el suyo (IDD en "
                "DETALLE_DOC), y hay números repetidos o vacíos.\n\n%1.\n\nNo se cambió nada. "
                "Dé a cada una de esas filas un número que ninguna otra tenga (quien le da soporte "
                "técnico puede hacerlo con isql-fb) y vuelva a abrir el programa.")
                .arg(obstacles.join(QStringLiteral(".\n"))));
    // A column becomes NOT NULL in a transaction of its own before the key may use it.
    for (const OldKey &key : std::as_const(missing)) {
        const QString table = text(key.table);
        const QString col = text(key.column);
        if (const auto c = column(db, table, col); c && !c->notNull)
            ddl(db, {QStringLiteral("ALTER TABLE %1 ALTER %2 SET NOT NULL")
                         .arg(ident(table), ident(col))});
        ddl(db,
            {QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY (%2)").arg(ident(table), ident(col))});
    }
}

bool functionExists(const QSqlDatabase &db, const QString &name)
{
    return exists(db, QStringLiteral("SELECT 1 FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = :n"),
                  {{QStringLiteral(":n"), name}});
}

// The script's triggers on the tables the file has so far, of those whose functions, exceptions,
// tables and columns of the script it has too; a later step makes the others once it has made what they
// name. (A name is matched as a word alone: a trigger that waits longer than it must is made by a
// later step.)
QStringList triggerStatements(const QSqlDatabase &db)
{
    static const QRegularExpression createFunction(QStringLiteral("^CREATE FUNCTION (\\w+)"));
    static const QRegularExpression createException(QStringLiteral("^CREATE EXCEPTION (\\w+)"));
    static const QRegularExpression createTable(QStringLiteral("^CREATE TABLE (\\w+)"));
    static const QRegularExpression columnLine(QStringLiteral("^\\s+(\\w+)\\s"),
                                               QRegularExpression::MultilineOption);
    static const QStringList notColumns{QStringLiteral("PRIMARY"), QStringLiteral("CONSTRAINT"),
                                        QStringLiteral("UNIQUE"), QStringLiteral("FOREIGN")};
    const QStringList statements = script();
    QList<QRegularExpression> missing;
    const auto miss = [&](const QString &name) {
        missing << QRegularExpression(QStringLiteral("\\b%1\\b").arg(name));
    };
    for (const QString &s : statements) {
        if (const auto m = createFunction.match(s); m.hasMatch()) {
            if (!functionExists(db, m.captured(1)))
                miss(m.captured(1));
            continue;
        }
        if (const auto m = createException.match(s); m.hasMatch()) {
            if (!exceptionExists(db, m.captured(1)))
                miss(m.captured(1));
            continue;
        }
        const auto m = createTable.match(s);
        if (!m.hasMatch())
            continue;
        if (!tableExists(db, m.captured(1))) {
            miss(m.captured(1));
            continue;
        }
        QStringList present;
        for (const Column &c : columns(db, m.captured(1)))
            present << c.name;
        for (auto it = columnLine.globalMatch(s); it.hasNext();) {
            const QString name = it.next().captured(1);
            if (!notColumns.contains(name) && !present.contains(name))
                miss(name);
        }
    }
    QStringList out;
    for (const QString &s : statements) {
        const auto m = createTrigger().match(s);
        if (!m.hasMatch() || !tableExists(db, m.captured(2))
            || std::any_of(missing.cbegin(), missing.cend(), [&](const QRegularExpression &name) {
                   return name.match(s).hasMatch();
               }))
            continue;
        out << QStringLiteral("CREATE OR ALTER") + s.mid(QStringLiteral("CREATE").size());
    }
    return out;
}

// The shipped script's indexes the file lacks, of those whose columns it has so far (a later step
// that adds a column makes its indexes). Plain ones only, unless all: a unique index can be made
// only once the rows obey it.
QStringList missingIndexStatements(const QSqlDatabase &db, bool all)
{
    static const QRegularExpression createIndex(
        QStringLiteral("^CREATE INDEX (\\w+) ON (\\w+) \\(([^)]*)\\)"));
    static const QRegularExpression createAnyIndex(
        QStringLiteral("^CREATE (?:UNIQUE |DESCENDING )*INDEX (\\w+) ON (\\w+) \\(([^)]*)\\)"));
    QStringList out;
    for (const QString &s : script()) {
        const auto m = (all ? createAnyIndex : createIndex).match(s);
        if (!m.hasMatch() || indexExists(db, m.captured(1)))
            continue;
        const QStringList names = m.captured(3).split(u',');
        if (std::all_of(names.begin(), names.end(), [&](const QString &c) {
                return column(db, m.captured(2), c.trimmed()).has_value();
            }))
            out << s;
    }
    return out;
}

// The script's statement that begins with head (a table, a sequence...), to make it on a file
// that lacks it.
QString scriptStatement(const QString &head)
{
    if (const QStringList found = scriptStatements(head); !found.isEmpty())
        return found.first();
    throw DbError(QStringLiteral("Falta «%1» en el esquema de la base de datos.").arg(head));
}

void recordVersion(QStringList &statements, int version)
{
    statements << QStringLiteral("INSERT INTO VERSION_ESQUEMA (VERSION) VALUES (%1)").arg(version);
}

QStringList scriptStatements(const QString &head)
{
    QStringList out;
    for (const QString &s : script()) {
        if (s.startsWith(head))
            out << s;
    }
    return out;
}

} // namespace steps

namespace {

using namespace steps;

// The old program's layout becomes this program's first one.
void toVersion1(const QSqlDatabase &db)
{
    // First of all, so that a file whose identifiers cannot be keys is refused unchanged.
    ensureDocumentKeys(db);
    if (!tableExists(db, QStringLiteral("VERSION_ESQUEMA")))
        ddl(db, {QStringLiteral("CREATE TABLE VERSION_ESQUEMA (VERSION INTEGER NOT NULL)")});
    dropOldInsertTriggers(db);
    for (const QString &table : kTables) {
        for (const Column &c : columns(db, table)) {
            const bool isText = c.type == kTypeChar || c.type == kTypeVarchar;
            if (isText && !c.computed && c.charset != kCharsetUtf8 && c.charset != kCharsetOctets)
                convertToUtf8(db, table, c);
        }
    }
    ensureComputed(
        db, QStringLiteral("ARTICULOS"), QStringLiteral("STOCK"),
        QStringLiteral(
            "NUMERIC(18,2) COMPUTED BY (COALESCE(CANTIDAD_C, 0) - COALESCE(CANTIDAD_V, 0))"));
    ensureComputed(
        db, QStringLiteral("DETALLE_DOC"), QStringLiteral("SUBTOTAL"),
        QStringLiteral("NUMERIC(18,2) COMPUTED BY (CAST(CANTIDAD * PRECIO_VTA AS NUMERIC(18,2)))"));

    QStringList step;
    // Room for a password hash; a clear password is hashed below.
    if (const auto clave = column(db, QStringLiteral("USUARIOS"), QStringLiteral("CLAVE"));
        clave && clave->length < 128)
        step << QStringLiteral("ALTER TABLE USUARIOS ALTER CLAVE TYPE VARCHAR(128)");
    if (const auto cantidad = column(db, QStringLiteral("DETALLE_DOC"), QStringLiteral("CANTIDAD"));
        cantidad && cantidad->scale > -3)
        step << QStringLiteral("ALTER TABLE DETALLE_DOC ALTER CANTIDAD TYPE NUMERIC(9,3)");
    if (!column(db, QStringLiteral("DETALLE_DOC"), QStringLiteral("DESCRIPCION")))
        step << QStringLiteral(
            "ALTER TABLE DETALLE_DOC ADD DESCRIPCION VARCHAR(60) CHARACTER SET UTF8");
    step << generatorStatements(db) << triggerStatements(db) << missingIndexStatements(db)
         << QStringLiteral("ALTER DATABASE SET DEFAULT CHARACTER SET UTF8");
    recordVersion(step, 1);
    ddl(db, step);
    login::hashClearPasswords(db);
}

// Quantities bought and sold, and the stock, to the gram. Firebird widens NUMERIC(9,2) to three
// decimals only with more digits: NUMERIC(18,3).
void toVersion2(const QSqlDatabase &db)
{
    QStringList step{
        QStringLiteral("ALTER TABLE ARTICULOS ALTER CANTIDAD_C TYPE NUMERIC(18,3)"),
        QStringLiteral("ALTER TABLE ARTICULOS ALTER CANTIDAD_V TYPE NUMERIC(18,3)"),
        QStringLiteral("ALTER TABLE ARTICULOS ALTER STOCK TYPE NUMERIC(18,3) "
                       "COMPUTED BY (COALESCE(CANTIDAD_C, 0) - COALESCE(CANTIDAD_V, 0))"),
    };
    recordVersion(step, 2);
    ddl(db, step);
}

// The sales report's indexes: whatever index of the shipped script the file still lacks.
void toVersion3(const QSqlDatabase &db)
{
    QStringList step = missingIndexStatements(db);
    recordVersion(step, 3);
    ddl(db, step);
}

// Each sale's token, unique, so a repeated store finds the document it already stored. Firebird
// sees a new column only after its transaction commits, hence the constraint in a step of its own.
void toVersion4(const QSqlDatabase &db)
{
    if (!column(db, QStringLiteral("DOCUMENTOS"), QStringLiteral("TOKEN_VENTA")))
        ddl(db, {QStringLiteral("ALTER TABLE DOCUMENTOS ADD TOKEN_VENTA VARCHAR(36)")});
    QStringList step;
    if (!exists(
            db,
            QStringLiteral("SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = :n"),
            {{QStringLiteral(":n"), QStringLiteral("UNQ_DOCUMENTOS_TOKEN")}}))
        step << QStringLiteral(
            "ALTER TABLE DOCUMENTOS ADD CONSTRAINT UNQ_DOCUMENTOS_TOKEN UNIQUE (TOKEN_VENTA)");
    recordVersion(step, 4);
    ddl(db, step);
}

// Articles that repeat an earlier article's code (the old program never refused one) before the
// code is made unique. The first article, by ID, keeps the code; each later one gets it followed
// by "-2", "-3"... (cut at the end when the whole does not fit the column), so that the
// shopkeeper finds it by searching that code and gives it its right one. A repeated empty code
// becomes no code. Every change is appended to codigos-repetidos.txt in the data folder, with the
// code as it was, before the changes are committed: a list that cannot be written stops the step.
void renameRepeatedCodes(const QSqlDatabase &db)
{
    sql::inTransaction(db, [&] {
        QSqlQuery repeated = sql::run(
            db, QStringLiteral("SELECT a.ID, a.CODIGO FROM ARTICULOS a WHERE EXISTS (SELECT 1 "
                               "FROM ARTICULOS b WHERE b.CODIGO = a.CODIGO AND b.ID < a.ID) "
                               "ORDER BY a.ID"));
        QList<std::pair<int, QString>> later;
        while (repeated.next()) {
            QString code = repeated.value(1).toString();
            while (code.endsWith(u' '))
                code.chop(1);
            later.append({repeated.value(0).toInt(), code});
        }
        if (later.isEmpty())
            return;
        QStringList changes;
        QHash<QString, int> lastSuffix;
        for (const auto &[id, code] : std::as_const(later)) {
            QVariant renamed;
            for (int n = lastSuffix.value(code, 1) + 1; !code.isEmpty(); ++n) {
                const QString suffix = QStringLiteral("-%1").arg(n);
                const QString candidate = code.left(kCodigoLength - suffix.size()) + suffix;
                if (!sql::firstValue(db,
                                     QStringLiteral("SELECT 1 FROM ARTICULOS WHERE CODIGO = :c"),
                                     {{QStringLiteral(":c"), candidate}})
                         .isValid()) {
                    lastSuffix.insert(code, n);
                    renamed = candidate;
                    break;
                }
            }
            sql::run(db, QStringLiteral("UPDATE ARTICULOS SET CODIGO = :c WHERE ID = :id"),
                     {{QStringLiteral(":c"), renamed}, {QStringLiteral(":id"), id}});
            const QString now = renamed.isNull()
                                    ? QStringLiteral("no tiene código")
                                    : QStringLiteral("es «%1»").arg(renamed.toString());
            changes << QStringLiteral("Artículo Nº %1: el código «%2» estaba repetido; ahora %3.")
                           .arg(id)
                           .arg(code, now);
        }
        QFile log(AppPaths::filePath(QStringLiteral("codigos-repetidos.txt")));
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)
            || log.write((changes.join(u'\n') + u'\n').toUtf8()) < 0 || !log.flush())
            throw DbError(QStringLiteral("No se pudo escribir %1: %2")
                              .arg(log.fileName(), log.errorString()));
    });
}

// A code belongs to one article; the articles window pages backwards through a descending index.
void toVersion5(const QSqlDatabase &db)
{
    renameRepeatedCodes(db);
    QStringList step;
    const bool plainCodeIndex = exists(
        db,
        QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = "
                       "'IDX_ARTICULOS_CODIGO' AND COALESCE(RDB$UNIQUE_FLAG, 0) = 0"),
        {});
    if (plainCodeIndex)
        ddl(db, {QStringLiteral("DROP INDEX IDX_ARTICULOS_CODIGO")});
    step << missingIndexStatements(db, true);
    recordVersion(step, 5);
    ddl(db, step);
}

// How each sale was paid, the register that stored it, and the closings of each register.
// Documents stored before were paid in cash as far as anyone knows; they have no register, so
// no closing takes them: the first closing of a register counts from this version on.
void toVersion6(const QSqlDatabase &db)
{
    const QString table = QStringLiteral("DOCUMENTOS");
    const std::pair<const char *, const char *> added[] = {
        {"FORMA_PAGO", "SMALLINT"},       {"PAGO_EFECTIVO", "NUMERIC(9,2)"},
        {"PAGO_TARJETA", "NUMERIC(9,2)"}, {"VUELTO", "NUMERIC(9,2)"},
        {"CAJA", "VARCHAR(20)"},
    };
    QStringList columnsStep;
    for (const auto &[name, type] : added) {
        if (!column(db, table, text(name)))
            columnsStep
                << QStringLiteral("ALTER TABLE DOCUMENTOS ADD %1 %2").arg(text(name), text(type));
    }
    ddl(db, columnsStep);

    QStringList objects;
    if (!tableExists(db, QStringLiteral("CIERRES_CAJA")))
        objects << scriptStatement(QStringLiteral("CREATE TABLE CIERRES_CAJA"));
    if (!exists(db, QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = :n"),
                {{QStringLiteral(":n"), QStringLiteral("GEN_CIERRES_CAJA_ID")}}))
        objects << scriptStatement(QStringLiteral("CREATE SEQUENCE GEN_CIERRES_CAJA_ID"));
    if (!exists(db, QStringLiteral("SELECT 1 FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = :n"),
                {{QStringLiteral(":n"), QStringLiteral("CIERRE_CAJA_FIJO")}}))
        objects << scriptStatement(QStringLiteral("CREATE EXCEPTION CIERRE_CAJA_FIJO"));
    ddl(db, objects);

    QStringList step{QStringLiteral("UPDATE DOCUMENTOS SET FORMA_PAGO = 0, PAGO_EFECTIVO = TOTAL, "
                                    "PAGO_TARJETA = 0, VUELTO = 0 WHERE FORMA_PAGO IS NULL")};
    step << triggerStatements(db) << missingIndexStatements(db);
    recordVersion(step, 6);
    ddl(db, step);
}

// Descriptions found whatever their case and accents: each article's description as the searches
// compare it, in a table that a trigger keeps (see schema.sql). The trigger and the index see
// the new table only once its transaction commits, hence the table in a transaction of its own.
void toVersion7(const QSqlDatabase &db)
{
    const QString function = QStringLiteral("TEXTO_BUSQUEDA");
    if (!functionExists(db, function))
        ddl(db, {scriptStatement(QStringLiteral("CREATE FUNCTION ") + function)});
    if (!tableExists(db, QStringLiteral("ARTICULOS_BUSQUEDA")))
        ddl(db, {scriptStatement(QStringLiteral("CREATE TABLE ARTICULOS_BUSQUEDA"))});
    QStringList step = triggerStatements(db);
    step << QStringLiteral("DELETE FROM ARTICULOS_BUSQUEDA")
         << QStringLiteral("INSERT INTO ARTICULOS_BUSQUEDA (ID, DESCRIPCION) "
                           "SELECT ID, TEXTO_BUSQUEDA(DESCRIPCION) FROM ARTICULOS")
         << missingIndexStatements(db);
    recordVersion(step, 7);
    ddl(db, step);
}

// Until now every kind took its lines out of the stock; from now on each kind moves it its own
// way. The documents stored so far are noted, so that the shop is offered, once, the correction
// of what the other kinds did to the stock (counter/StockRecount). Nothing changes the stock here.
void toVersion8(const QSqlDatabase &db)
{
    if (!tableExists(db, QStringLiteral("RECUENTO_STOCK")))
        ddl(db, {scriptStatement(QStringLiteral("CREATE TABLE RECUENTO_STOCK"))});
    QStringList step{QStringLiteral(
        "INSERT INTO RECUENTO_STOCK (HASTA_IDF) SELECT MAX(IDF) FROM DOCUMENTOS "
        "WHERE NOT EXISTS (SELECT 1 FROM RECUENTO_STOCK) HAVING MAX(IDF) IS NOT NULL")};
    recordVersion(step, 8);
    ddl(db, step);
}

// The fiscal data of the shop and of the customers, and a row per document that goes to the tax
// authority. Customers keep their condition unknown (NULL) except the final consumer, which the
// program seeds as customer 1. The table is committed before the trigger and index that use it.
void toVersion10(const QSqlDatabase &db)
{
    const std::pair<const char *, const char *> added[] = {
        {"EMPRESA", "CUIT VARCHAR(11)"},        {"EMPRESA", "CONDICION_IVA VARCHAR(30)"},
        {"EMPRESA", "IIBB VARCHAR(20)"},        {"EMPRESA", "INICIO_ACTIVIDADES DATE"},
        {"CLIENTES", "DOC_TIPO SMALLINT"},      {"CLIENTES", "DOC_NRO VARCHAR(11)"},
        {"CLIENTES", "CONDICION_IVA SMALLINT"},
    };
    QStringList columnsStep;
    for (const auto &[table, definition] : added) {
        const QString name = text(definition).section(u' ', 0, 0);
        if (!column(db, text(table), name))
            columnsStep
                << QStringLiteral("ALTER TABLE %1 ADD %2").arg(text(table), text(definition));
    }
    ddl(db, columnsStep);

    QStringList objects;
    if (!tableExists(db, QStringLiteral("COMPROBANTES_FISCALES")))
        objects << scriptStatement(QStringLiteral("CREATE TABLE COMPROBANTES_FISCALES"));
    if (!exists(db, QStringLiteral("SELECT 1 FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = :n"),
                {{QStringLiteral(":n"), QStringLiteral("COMPROBANTE_AUTORIZADO_FIJO")}}))
        objects << scriptStatement(QStringLiteral("CREATE EXCEPTION COMPROBANTE_AUTORIZADO_FIJO"));
    ddl(db, objects);

    QStringList step{QStringLiteral("UPDATE CLIENTES SET CONDICION_IVA = 5, DOC_TIPO = 99 "
                                    "WHERE ID = 1 AND CONDICION_IVA IS NULL")};
    step << triggerStatements(db) << missingIndexStatements(db);
    if (!indexExists(db, QStringLiteral("UNQ_CBTE")))
        step << scriptStatement(QStringLiteral("CREATE UNIQUE INDEX UNQ_CBTE"));
    recordVersion(step, 10);
    ddl(db, step);
}

// The index of a register's documents: the closing finds them by their identifiers, and every
// sale wrote a page of it for nothing.
void toVersion11(const QSqlDatabase &db)
{
    QStringList step;
    if (indexExists(db, QStringLiteral("IDX_DOCUMENTOS_CAJA")))
        step << QStringLiteral("DROP INDEX IDX_DOCUMENTOS_CAJA");
    recordVersion(step, 11);
    ddl(db, step);
}

// Each register's own number series (SERIES_CAJA), which the documents' trigger numbers from. The
// table is committed before the trigger that reads it. Documents stored before keep their numbers
// (series 0).
void toVersion13(const QSqlDatabase &db)
{
    if (!tableExists(db, QStringLiteral("SERIES_CAJA")))
        ddl(db, {scriptStatement(QStringLiteral("CREATE TABLE SERIES_CAJA"))});
    QStringList step = triggerStatements(db);
    recordVersion(step, 13);
    ddl(db, step);
}

} // namespace

QStringList script()
{
    QFile file(QStringLiteral(":/tarvo/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Falta el esquema de la base de datos en el programa."));
    return Tdm::splitScript(QString::fromUtf8(file.readAll()));
}

int version(const QSqlDatabase &db)
{
    if (!tableExists(db, QStringLiteral("VERSION_ESQUEMA")))
        return 0;
    return sql::inTransaction(db, [&] {
        return sql::firstValue(db, QStringLiteral("SELECT MAX(VERSION) FROM VERSION_ESQUEMA"))
            .toInt();
    });
}

void upgrade(const QSqlDatabase &db, int from)
{
    using Step = void (*)(const QSqlDatabase &);
    // steps[n] brings version n to n + 1.
    static constexpr Step steps[] = {
        toVersion1,  toVersion2,  toVersion3,  toVersion4,  toVersion5,  toVersion6,
        toVersion7,  toVersion8,  toVersion9,  toVersion10, toVersion11, toVersion12,
        toVersion13, toVersion14, toVersion15, toVersion16, toVersion17};
    static_assert(std::size(steps) == kCurrentVersion);
    for (int v = from; v < kCurrentVersion; ++v)
        steps[v](db);
}

} // namespace schema
