#include "Articles.h"
#include "DbError.h"
#include "IniFile.h"
#include "Login.h"
#include "Passwords.h"
#include "PaymentMethods.h"
#include "SaleStore.h"
#include "SchemaUpgrade.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <QtTest>

#include <functional>

using testdb::columnsOf;
using testdb::run;
using testdb::scalar;

namespace {

const QStringList kTables = {"ARTICULOS",
                             "RUBRO",
                             "CLIENTES",
                             "USUARIOS",
                             "EMPRESA",
                             "DOCUMENTOS",
                             "DETALLE_DOC",
                             "CIERRES_CAJA",
                             "ARTICULOS_BUSQUEDA",
                             "MEDIOS_PAGO",
                             "RECIBOS",
                             "PAGOS",
                             "CIERRES_CAJA_MEDIOS",
                             "COMPROBANTES_FISCALES",
                             "BORRADOS",
                             "COPIA_SERVIDOR"};

// The names of the indexes on the program's tables, foreign and primary keys left out.
QStringList indexesOf(const QSqlDatabase &db)
{
    return sql::inTransaction(db, [&] {
        QSqlQuery q = sql::prepare(db,
                                   QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                                                  "WHERE RDB$INDEX_NAME STARTING WITH 'IDX_' "
                                                  "ORDER BY 1"));
        sql::exec(q);
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        return names;
    });
}

// Sets an open database back to a version: a new one holds only the row of the current version.
void setVersion(const QSqlDatabase &db, int version)
{
    run(db, "DELETE FROM VERSION_ESQUEMA");
    run(db, "INSERT INTO VERSION_ESQUEMA (VERSION) VALUES (:v)", {{":v", version}});
}

// The indexes of a new database, and those it has once changed by `change`, set back to version
// `from` and opened again (upgraded to the current version).
std::pair<QStringList, QStringList> indexesUpgradedFrom(
    int from, const std::function<void(const QSqlDatabase &)> &change)
{
    const QString path = TestDatabase::freshFile();
    QStringList fresh;
    {
        Tdm dm;
        dm.open(TestDatabase::settingsFor(path));
        fresh = indexesOf(dm.DB);
        change(dm.DB);
        setVersion(dm.DB, from);
    }
    Tdm dm;
    dm.open(TestDatabase::settingsFor(path));
    if (schema::version(dm.DB) != Tdm::kSchemaVersion)
        return {fresh, {QStringLiteral("not upgraded")}};
    return {fresh, indexesOf(dm.DB)};
}

// The primary keys and the references between the program's tables, whatever their names:
// "TABLE PRIMARY KEY (COLUMNS)" and "TABLE FOREIGN KEY (COLUMNS) -> TABLE".
QStringList keysOf(const QSqlDatabase &db)
{
    return sql::inTransaction(db, [&] {
        QSqlQuery q = sql::run(
            db,
            QStringLiteral(
                "SELECT TRIM(c.RDB$CONSTRAINT_NAME), TRIM(c.RDB$RELATION_NAME), "
                "TRIM(c.RDB$CONSTRAINT_TYPE), TRIM(s.RDB$FIELD_NAME), "
                "(SELECT TRIM(u.RDB$RELATION_NAME) FROM RDB$REF_CONSTRAINTS r "
                " JOIN RDB$RELATION_CONSTRAINTS u ON u.RDB$CONSTRAINT_NAME = r.RDB$CONST_NAME_UQ "
                " WHERE r.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME) "
                "FROM RDB$RELATION_CONSTRAINTS c "
                "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                "WHERE c.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'FOREIGN KEY') "
                "ORDER BY 1, s.RDB$FIELD_POSITION"));
        QMap<QString, QStringList> columns;
        QMap<QString, QString> heads;
        while (q.next()) {
            const QString name = q.value(0).toString();
            columns[name] << q.value(3).toString();
            heads[name] = q.value(1).toString() + u' ' + q.value(2).toString()
                          + QStringLiteral(" %1")
                          + (q.value(4).isNull() ? QString()
                                                 : QStringLiteral(" -> ") + q.value(4).toString());
        }
        QStringList keys;
        for (auto it = heads.cbegin(); it != heads.cend(); ++it)
            keys << it.value().arg(u'(' + columns.value(it.key()).join(u',') + u')');
        keys.sort();
        return keys;
    });
}

// Every table's columns, the keys, the indexes and the triggers with their bodies, for
// comparing with a database made new.
QStringList layoutOf(const QSqlDatabase &db)
{
    QStringList layout;
    for (const QString &table : kTables)
        layout << table + QStringLiteral(": ") + columnsOf(db, table).join(QStringLiteral(", "));
    layout << keysOf(db);
    layout << indexesOf(db);
    layout << sql::inTransaction(db, [&] {
        QSqlQuery q = sql::run(db,
                               QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME), RDB$TRIGGER_SOURCE "
                                              "FROM RDB$TRIGGERS "
                                              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                              "ORDER BY 1"));
        QStringList triggers;
        while (q.next())
            triggers << q.value(0).toString() + QStringLiteral(": ") + q.value(1).toString();
        return triggers;
    });
    return layout;
}

// A database file in the old program's layout, made by plain SQL in the given character set.
// windows1252: the texts with Spanish letters are then stored as the old Windows program stored
// them in a database without a character set, as windows-1252 bytes.
// interrupted: a start was killed while converting it (a half-filled column and an empty
// VERSION_ESQUEMA are left). changes: statements run on it last.
QString oldDatabase(const QString &folder, const QString &charset, bool windows1252 = false,
                    bool interrupted = false, const QStringList &changes = {})
{
    const QString path = QDir(folder).filePath(QStringLiteral("ANTIGUA.GDB"));
    const DatabaseSettings s = TestDatabase::settingsFor(path);
    Tdm::createEmptyDatabase(path, s.user, s.password, charset);
    QFile script(QFINDTESTDATA("esquema_antiguo.sql"));
    if (!script.open(QIODevice::ReadOnly))
        qFatal("esquema_antiguo.sql is missing");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"),
                                                    QStringLiteral("antigua"));
        db.setDatabaseName(path);
        db.setUserName(s.user);
        db.setPassword(s.password);
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=%1").arg(charset));
        if (!db.open())
            qFatal("cannot open the old database: %s", qPrintable(db.lastError().text()));
        for (const QString &stmt : Tdm::splitScript(QString::fromUtf8(script.readAll())))
            sql::execDirect(db, stmt);
        if (windows1252) {
            for (const char *stmt :
                 {"UPDATE ARTICULOS SET DESCRIPCION = 'AZ' || x'DA' || 'CAR DE CA' || x'D1' || 'A' "
                  "WHERE ID = 7",
                  "UPDATE CLIENTES SET APELLIDOS = 'MU' || x'D1' || 'OZ' WHERE ID = 42",
                  "UPDATE USUARIOS SET NOMBRE = 'NI' || x'D1' || 'A', CLAVE = 'A' || x'F1' || "
                  "'o2013' "
                  "WHERE ID = 5"})
                sql::execDirect(db, QString::fromLatin1(stmt));
        }
        if (interrupted) {
            for (const char *stmt :
                 {"CREATE TABLE VERSION_ESQUEMA (VERSION INTEGER NOT NULL)",
                  "ALTER TABLE ARTICULOS ADD DESCRIPCION_UTF8 VARCHAR(60) CHARACTER SET UTF8"})
                sql::execDirect(db, QString::fromLatin1(stmt));
            sql::execDirect(db, "UPDATE ARTICULOS SET DESCRIPCION_UTF8 = 'a medias' WHERE ID = 7");
        }
        for (const QString &stmt : changes)
            sql::execDirect(db, stmt);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("antigua"));
    return path;
}

// Every row of a query, its columns joined by "|".
QStringList rows(const QSqlDatabase &db, const QString &statement)
{
    return sql::inTransaction(db, [&] {
        QSqlQuery q = sql::prepare(db, statement);
        sql::exec(q);
        QStringList out;
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << (q.value(i).isNull() ? QStringLiteral("NULL")
                                             : q.value(i).toString().trimmed());
            out << cols.join(u'|');
        }
        return out;
    });
}

// The tables a register copies, each with its change counter, and the key a deletion names.
const QStringList kCopiedTables = {"ARTICULOS", "RUBRO",   "CLIENTES",
                                   "USUARIOS",  "EMPRESA", "MEDIOS_PAGO"};

// Takes the articles' marks out of an open database and indexes the lines' articles again, as
// databases were before version 15 (and before 17, which says which are sold by weight: the
// articles' change counter names that column, and the upgrade makes its trigger again).
void unmarkArticles(const QSqlDatabase &db)
{
    for (const char *stmt :
         {"DROP TRIGGER ARTICULOS_CAMBIO_BIUD", "ALTER TABLE ARTICULOS DROP POR_PESO",
          "DROP TRIGGER DETALLE_DOC_AI", "ALTER TABLE ARTICULOS DROP EN_DOCUMENTOS",
          "CREATE INDEX IDX_DETALLE_DOC_IDART ON DETALLE_DOC (IDART)"})
        run(db, stmt);
}

// Takes the change counter out of an open database at version 12: the database as it was before.
void removeChangeCounter(const QSqlDatabase &db)
{
    unmarkArticles(db);
    for (const QString &table : kCopiedTables) {
        if (table != QLatin1String("ARTICULOS")) // unmarkArticles took it
            run(db, QStringLiteral("DROP TRIGGER %1_CAMBIO_BIUD").arg(table));
    }
    for (const char *stmt : {"DROP INDEX IDX_ARTICULOS_CAMBIO", "DROP INDEX IDX_CLIENTES_CAMBIO",
                             "DROP FUNCTION CAMBIO_NUEVO", "DROP TABLE BORRADOS",
                             "DROP TABLE COPIA_SERVIDOR", "DROP SEQUENCE GEN_CAMBIOS"})
        run(db, stmt);
    for (const QString &table : kCopiedTables)
        run(db, QStringLiteral("ALTER TABLE %1 DROP CAMBIO").arg(table));
    setVersion(db, 10);
}

// A fresh database turned back to version 8: no fiscal data, no payment methods nor payments as rows; each
// document's payment in its columns (option, cash, card, change). fill stores its documents.
QString version8Database(const std::function<void(const QSqlDatabase &)> &fill)
{
    const QString path = TestDatabase::freshFile();
    Tdm dm(QStringLiteral("version8"));
    dm.open(TestDatabase::settingsFor(path));
    removeChangeCounter(dm.DB);
    for (const char *stmt :
         {"DROP TABLE COMPROBANTES_FISCALES", "DROP EXCEPTION COMPROBANTE_AUTORIZADO_FIJO",
          "ALTER TABLE EMPRESA DROP CUIT, DROP CONDICION_IVA, DROP IIBB, DROP INICIO_ACTIVIDADES",
          "ALTER TABLE CLIENTES DROP DOC_TIPO, DROP DOC_NRO, DROP CONDICION_IVA",
          "DROP TABLE CIERRES_CAJA_MEDIOS", "DROP TABLE PAGOS", "DROP TABLE RECIBOS",
          "DROP TABLE MEDIOS_PAGO", "DROP SEQUENCE GEN_MEDIOS_PAGO_ID",
          "DROP SEQUENCE GEN_RECIBOS_ID", "DROP SEQUENCE GEN_PAGOS_ID",
          "ALTER TABLE CLIENTES DROP LIMITE_CREDITO", "ALTER TABLE CIERRES_CAJA DROP HASTA_RECIBO"})
        run(dm.DB, stmt);
    const QStringList columns = columnsOf(dm.DB, "DOCUMENTOS");
    for (const char *added :
         {"FORMA_PAGO SMALLINT", "PAGO_EFECTIVO NUMERIC(9,2)", "PAGO_TARJETA NUMERIC(9,2)"}) {
        if (!columns.contains(added))
            run(dm.DB, QStringLiteral("ALTER TABLE DOCUMENTOS ADD %1").arg(added));
    }
    setVersion(dm.DB, 8);
    fill(dm.DB);
    return path;
}

// Takes the key off a table of a fresh database, and NOT NULL off its column, as the old
// program's file had them.
void dropKey(const QSqlDatabase &db, const QString &table, const QString &column)
{
    const QString key = scalar(
                            db,
                            "SELECT TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS "
                            "WHERE RDB$RELATION_NAME = :t AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'",
                            {{":t", table}})
                            .toString();
    run(db, QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(table, key));
    run(db, QStringLiteral("ALTER TABLE %1 ALTER %2 DROP NOT NULL").arg(table, column));
}

// Whether the table has a primary key.
bool hasKey(const QSqlDatabase &db, const QString &table)
{
    return scalar(db,
                  "SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = :t "
                  "AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'",
                  {{":t", table}})
        .isValid();
}

// The old program's file as an earlier release left it, at version 8 without the keys of
// DOCUMENTOS and DETALLE_DOC, with a document and its line, then the changes.
QString version8WithoutKeys(const QStringList &changes = {})
{
    return version8Database([&](const QSqlDatabase &db) {
        dropKey(db, "DOCUMENTOS", "IDF");
        dropKey(db, "DETALLE_DOC", "IDD");
        run(db, "INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, LETRA, TOTAL, FORMA_PAGO, "
                "PAGO_EFECTIVO, PAGO_TARJETA, VUELTO) VALUES (0, 0, CURRENT_DATE, 'C', 30.50, 0, "
                "30.50, 0, 0)");
        run(db, "INSERT INTO DETALLE_DOC (IDD, IDFAC, IDART, CANTIDAD, PRECIO_VTA) "
                "VALUES (0, (SELECT MAX(IDF) FROM DOCUMENTOS), 0, 1, 30.50)");
        for (const QString &stmt : changes)
            run(db, stmt);
    });
}

// A document stored at version 8 with how it was paid; returns its IDF.
int oldDocument(const QSqlDatabase &db, const char *letter, int forma, const char *total,
                const char *cash, const char *card, const char *change)
{
    return scalar(db,
                  "INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, LETRA, TOTAL, FORMA_PAGO, "
                  "PAGO_EFECTIVO, "
                  "PAGO_TARJETA, VUELTO, CAJA) VALUES (0, 0, CURRENT_DATE, :l, :t, :f, :e, :c, :v, "
                  "'CAJA1') "
                  "RETURNING IDF",
                  {{":l", letter},
                   {":f", forma},
                   {":t", QString(total).toDouble()},
                   {":e", QString(cash).toDouble()},
                   {":c", QString(card).toDouble()},
                   {":v", QString(change).toDouble()}})
        .toInt();
}

// Opens (and so upgrades) the database at path; the error's whole text, empty when it opened.
QString openError(Tdm &dm, const QString &path)
{
    try {
        dm.open(TestDatabase::settingsFor(path));
    } catch (const DbError &e) {
        return e.fullText();
    }
    return {};
}

// Opens (and so upgrades) the database at path; what keeps it from being a database made new,
// empty when it reached the current version with a new database's layout.
QString upgradeProblem(Tdm &dm, const QString &path)
{
    if (const QString error = openError(dm, path); !error.isEmpty())
        return error;
    if (const int v = schema::version(dm.DB); v != Tdm::kSchemaVersion)
        return QStringLiteral("version %1 after the upgrade").arg(v);
    TestDatabase fresh(QStringLiteral("fresh"));
    const QStringList upgraded = layoutOf(dm.DB);
    const QStringList made = layoutOf(fresh.dm.DB);
    for (qsizetype i = 0; i < qMax(upgraded.size(), made.size()); ++i) {
        if (upgraded.value(i) != made.value(i))
            return QStringLiteral("upgraded: %1\nmade new: %2")
                .arg(upgraded.value(i), made.value(i));
    }
    return {};
}

int insertReturning(const QSqlDatabase &db, const QString &statement)
{
    return scalar(db, statement).toInt();
}

} // namespace

class TestUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void reportIndexesAreAddedToVersion2();
    void registerIndexIsDropped();
    void saleTokenIsAddedToVersion3();
    void repeatedCodesAreRenamedBeforeTheCodeIsUnique();
    void oldLayoutIsUpgraded_data();
    void oldLayoutIsUpgraded();
    void paymentsBecomeRows();
    void paymentThatCannotBeRowsStopsTheUpgrade();
    void version8WithoutKeysIsUpgraded();
    void repeatedOrEmptyIdentifiersStopTheUpgrade_data();
    void repeatedOrEmptyIdentifiersStopTheUpgrade();
    void changeCounterIsAddedToVersion12();
    void version13GetsItsArticlesMarked();
    void serverDatabaseIsUpgraded();
    void newerDatabaseIsRefused();
    void failedBackupLeavesTheDatabaseAlone();
    void missingDatabase_data();
    void missingDatabase();
    void halfMadeDatabaseIsNeverTheDatabase();
};

void TestUpgrade::reportIndexesAreAddedToVersion2()
{
    const auto [fresh, upgraded] = indexesUpgradedFrom(2, [](const QSqlDatabase &db) {
        for (const char *index :
             {"IDX_DOCUMENTOS_OPERADOR", "IDX_DOCUMENTOS_LETRA", "IDX_DETALLE_DOC_IDRUB"}) {
            QVERIFY(indexesOf(db).contains(index));
            run(db, QStringLiteral("DROP INDEX %1").arg(index));
        }
    });
    QCOMPARE(upgraded, fresh);
}

// The index of a register's documents that databases had until the last version: no query reads
// through it, every sale wrote it.
void TestUpgrade::registerIndexIsDropped()
{
    const auto [fresh, upgraded] = indexesUpgradedFrom(10, [](const QSqlDatabase &db) {
        run(db, "CREATE INDEX IDX_DOCUMENTOS_CAJA ON DOCUMENTOS (CAJA, IDF)");
    });
    QCOMPARE(upgraded, fresh);
}

void TestUpgrade::saleTokenIsAddedToVersion3()
{
    const QString path = TestDatabase::freshFile();
    QStringList fresh;
    {
        Tdm dm;
        dm.open(TestDatabase::settingsFor(path));
        fresh = columnsOf(dm.DB, "DOCUMENTOS");
        run(dm.DB, "INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, LETRA, TOTAL) VALUES (0, 0, "
                   "CURRENT_DATE, 'C', 1)");
        sql::inTransaction(dm.DB, [&] {
            sql::execDirect(dm.DB, "ALTER TABLE DOCUMENTOS DROP CONSTRAINT UNQ_DOCUMENTOS_TOKEN");
        });
        sql::inTransaction(
            dm.DB, [&] { sql::execDirect(dm.DB, "ALTER TABLE DOCUMENTOS DROP TOKEN_VENTA"); });
        setVersion(dm.DB, 3);
    }
    Tdm dm;
    dm.open(TestDatabase::settingsFor(path));
    QCOMPARE(schema::version(dm.DB), Tdm::kSchemaVersion);
    // The column comes back after those of later versions: the same columns, in another order.
    QStringList upgraded = columnsOf(dm.DB, "DOCUMENTOS");
    upgraded.sort();
    fresh.sort();
    QCOMPARE(upgraded, fresh);
    QCOMPARE(scalar(dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS WHERE TOKEN_VENTA IS NULL").toInt(), 1);
    QCOMPARE(scalar(dm.DB, "SELECT TRIM(RDB$CONSTRAINT_TYPE) FROM RDB$RELATION_CONSTRAINTS "
                           "WHERE RDB$CONSTRAINT_NAME = 'UNQ_DOCUMENTOS_TOKEN'")
                 .toString(),
             QString("UNIQUE"));
}

// A file at version 4 (plain code index) whose articles repeat codes: blanks at the end do not
// make a code another, letters of another case do.
void TestUpgrade::repeatedCodesAreRenamedBeforeTheCodeIsUnique()
{
    const QString path = TestDatabase::freshFile();
    const QStringList codes{"123", "123-2", "123", "ABCDEFGHIJKLMNO", "123 ", "ABCDEFGHIJKLMNO", "",
                            "ab",  "AB",    ""};
    QStringList fresh;
    {
        Tdm dm;
        dm.open(TestDatabase::settingsFor(path));
        fresh = indexesOf(dm.DB);
        run(dm.DB, "DROP INDEX IDX_ARTICULOS_CODIGO");
        run(dm.DB, "DROP INDEX IDX_ARTICULOS_ID_DESC");
        run(dm.DB, "CREATE INDEX IDX_ARTICULOS_CODIGO ON ARTICULOS (CODIGO)");
        setVersion(dm.DB, 4);
        for (const QString &code : codes)
            run(dm.DB, "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION) VALUES (0, :c, 'X')",
                {{":c", code}});
    }
    QFile::remove(QDir(TestDatabase::scratchFolder()).filePath("codigos-repetidos.txt"));
    Tdm dm;
    dm.open(TestDatabase::settingsFor(path));
    QCOMPARE(schema::version(dm.DB), Tdm::kSchemaVersion);
    QCOMPARE(indexesOf(dm.DB), fresh);
    QCOMPARE(rows(dm.DB, "SELECT ID, CODIGO FROM ARTICULOS ORDER BY ID"),
             QStringList({"1|123", "2|123-2", "3|123-3", "4|ABCDEFGHIJKLMNO", "5|123-4",
                          "6|ABCDEFGHIJKLM-2", "7|", "8|ab", "9|AB", "10|NULL"}));
    QFile log(QDir(TestDatabase::scratchFolder()).filePath("codigos-repetidos.txt"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts),
             QStringList({"Artículo Nº 3: el código «123» estaba repetido; ahora es «123-3».",
                          "Artículo Nº 5: el código «123» estaba repetido; ahora es «123-4».",
                          "Artículo Nº 6: el código «ABCDEFGHIJKLMNO» estaba repetido; ahora es "
                          "«ABCDEFGHIJKLM-2».",
                          "Artículo Nº 10: el código «» estaba repetido; ahora no tiene código."}));
    QVERIFY_THROWS_EXCEPTION(DbError,
                             run(dm.DB, "INSERT INTO ARTICULOS (ID, CODIGO) VALUES (0, '123-2 ')"));
}

void TestUpgrade::oldLayoutIsUpgraded_data()
{
    // The database's character set; with none, how its texts were written.
    QTest::addColumn<QString>("charset");
    QTest::addColumn<bool>("windows1252");
    QTest::addColumn<bool>("interrupted");
    QTest::newRow("none, windows-1252 bytes") << "NONE" << true << false;
    QTest::newRow("none, utf-8 bytes") << "NONE" << false << false;
    QTest::newRow("latin-1") << "ISO8859_1" << false << false;
    QTest::newRow("latin-1, after an interrupted start") << "ISO8859_1" << false << true;
    QTest::newRow("windows-1252") << "WIN1252" << false << false;
    QTest::newRow("utf-8") << "UTF8" << false << false;
}

void TestUpgrade::oldLayoutIsUpgraded()
{
    QFETCH(QString, charset);
    QFETCH(bool, windows1252);
    QFETCH(bool, interrupted);
    QTemporaryDir folder;
    const QString path = oldDatabase(folder.path(), charset, windows1252, interrupted);
    Tdm dm(QStringLiteral("upgraded"));
    // The layout of a database made new, every text in UTF8.
    const QString problem = upgradeProblem(dm, path);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QSqlDatabase &db = dm.DB;
    QCOMPARE(scalar(db,
                    "SELECT COUNT(*) FROM RDB$RELATION_FIELDS rf "
                    "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                    "WHERE rf.RDB$RELATION_NAME IN ('ARTICULOS', 'RUBRO', 'CLIENTES', 'USUARIOS', "
                    "'EMPRESA', 'DOCUMENTOS', 'DETALLE_DOC') AND f.RDB$FIELD_TYPE IN (14, 37) "
                    "AND f.RDB$CHARACTER_SET_ID <> 4")
                 .toInt(),
             0);

    // The rows as they were, Spanish letters included.
    QCOMPARE(
        rows(db, "SELECT ID, CODIGO, DESCRIPCION, CAST(COSTO AS VARCHAR(24)), "
                 "CAST(PRECIO_VTA AS VARCHAR(24)), CAST(PRECIO_VTA_2 AS VARCHAR(24)), "
                 "CAST(IVA AS VARCHAR(24)), CAST(CANTIDAD_C AS VARCHAR(24)), "
                 "CAST(CANTIDAD_V AS VARCHAR(24)), CAST(STOCK AS VARCHAR(24)), ID_RUBRO, COD_EXTRA "
                 "FROM ARTICULOS ORDER BY ID"),
        (QStringList{"7|7790001|AZÚCAR DE CAÑA|10.50|15.25|16.00|21.00|100.500|2.250|98.250|3|0",
                     "900|2000123|JAMÓN COCIDO|NULL|12.00|NULL|10.50|10.000|1.500|8.500|3|NULL"}));
    // Found by description whatever the case and the accents typed.
    const auto foundIds = [&](const QString &pattern) {
        QList<int> ids;
        for (const Articulo &a : articulos::porDescripcion(db, pattern))
            ids << a.id;
        return ids;
    };
    QCOMPARE(foundIds("azucar de cana%"), QList<int>{7});
    QCOMPARE(foundIds("Jamón%"), QList<int>{900});
    QCOMPARE(foundIds("%COCIDO%"), QList<int>{900});
    QCOMPARE(foundIds("%n%"), (QList<int>{7, 900}));
    // The article the old program sold is marked as such, and so is never deleted.
    QCOMPARE(rows(db, "SELECT ID, EN_DOCUMENTOS FROM ARTICULOS ORDER BY ID"),
             (QStringList{"7|1", "900|0"}));
    QCOMPARE(rows(db, "SELECT ID, RUBRO FROM RUBRO ORDER BY ID"),
             (QStringList{"1|VARIOS", "3|PANADERÍA"}));
    QCOMPARE(
        rows(
            db,
            "SELECT ID, NOMBRES, APELLIDOS, TIPODOC, NUMDOC, TIPO_RESPONSABLE, DOMICILIO, TELEFONO "
            "FROM CLIENTES ORDER BY ID"),
        (QStringList{"1||CONSUMIDOR FINAL|D.N.I|0000000|CONSUMIDOR FINAL|NULL|NULL",
                     "42|José|MUÑOZ|D.N.I|20123456|RESP. INSCRIPTO|Av. España 1|555-0101"}));
    QCOMPARE(rows(db, "SELECT ID, NOMBRE, TIPO FROM USUARIOS ORDER BY ID"),
             (QStringList{"1|ADM|ADMINISTRADOR", "5|NIÑA|VENDEDOR"}));
    QCOMPARE(rows(db, "SELECT * FROM EMPRESA"),
             QStringList{"PANADERÍA LA ESPAÑOLA|CÓRDOBA|SAN MARTÍN "
                         "12|351-000|a@b.c|www|NULL|NULL|NULL|NULL|NULL|9"});
    // The final consumer is condition 5 without a document; the others' is not given yet.
    QCOMPARE(rows(db, "SELECT ID, DOC_TIPO, DOC_NRO, CONDICION_IVA FROM CLIENTES ORDER BY ID"),
             (QStringList{"1|99|NULL|5", "42|NULL|NULL|NULL"}));
    QCOMPARE(rows(db,
                  "SELECT IDF, NUMERO, FECHA, ID_CLIENTE, LETRA, CAST(TOTAL AS VARCHAR(24)), HORA, "
                  "ID_OPERADOR FROM DOCUMENTOS"),
             QStringList{"500|480|2013-05-02|42|A|30.50|10:11:12.000|5"});
    // Paid in cash as far as anyone knows, on no register.
    QCOMPARE(rows(db, "SELECT CAST(VUELTO AS VARCHAR(24)), CAJA FROM DOCUMENTOS"),
             QStringList{"0.00|NULL"});
    QCOMPARE(rows(db, "SELECT IDF, ID_MEDIO, CAST(IMPORTE AS VARCHAR(24)) FROM PAGOS"),
             QStringList{"500|1|30.50"});
    // No card payment: no method of the old card payments.
    QCOMPARE(rows(db, "SELECT COUNT(*) FROM MEDIOS_PAGO"), QStringList{"6"});
    QCOMPARE(rows(db, "SELECT IDD, IDFAC, IDART, CAST(CANTIDAD AS VARCHAR(24)), CAST(IMPORTE_IVA "
                      "AS VARCHAR(24)), "
                      "CAST(SUBTOTAL AS VARCHAR(24)), DESCRIPCION FROM DETALLE_DOC"),
             QStringList{"800|500|7|2.000|3.20|30.50|NULL"});

    // A copy in gbak format was made first, beside the file, with the date and time in its name;
    // it holds the database as it was.
    const QStringList backups = QDir(folder.path()).entryList({"ANTIGUA-*.fbk"});
    QCOMPARE(backups.size(), 1);
    QVERIFY(QRegularExpression("^ANTIGUA-\\d{8}-\\d{6}\\.fbk$").match(backups.first()).hasMatch());
    QCOMPARE(QFile::permissions(folder.filePath(backups.first()))
                 & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    const QString restored = folder.filePath("RESTAURADA.GDB");
    QCOMPARE(QProcess::execute(
                 "gbak", {"-c", folder.filePath(backups.first()), restored, "-user", "SYSDBA"}),
             0);
    {
        QSqlDatabase copy = QSqlDatabase::addDatabase("QIBASE", "restored");
        copy.setDatabaseName(restored);
        copy.setUserName("SYSDBA");
        copy.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
        QVERIFY(copy.open());
        QCOMPARE(schema::version(copy), 0);
        QCOMPARE(scalar(copy, "SELECT CLAVE FROM USUARIOS WHERE ID = 1").toString(),
                 QString("958"));
        copy.close();
    }
    QSqlDatabase::removeDatabase("restored");

    // The clear passwords log in, and are kept hashed from then on.
    QVERIFY(login::check(db, "ADM", "958"));
    QVERIFY(login::check(db, "NIÑA", "Año2013"));
    QVERIFY(!login::check(db, "NIÑA", "año2013"));
    QVERIFY(passwords::isHash(scalar(db, "SELECT CLAVE FROM USUARIOS WHERE ID = 5").toString()));

    // New rows continue after the highest identifiers, whatever the old generators said.
    QCOMPARE(insertReturning(db, "INSERT INTO ARTICULOS (ID, CODIGO) VALUES (0, 'N') RETURNING ID"),
             901);
    QCOMPARE(rows(db, "INSERT INTO DOCUMENTOS (IDF, NUMERO, ID_CLIENTE) VALUES (0, 0, 1) RETURNING "
                      "IDF, NUMERO"),
             QStringList{"501|501"});
    QCOMPARE(insertReturning(db, "INSERT INTO DETALLE_DOC (IDD, IDFAC, CANTIDAD, PRECIO_VTA) "
                                 "VALUES (0, 501, 0.125, 10.00) RETURNING IDD"),
             801);
    QCOMPARE(scalar(db, "SELECT CAST(SUBTOTAL AS VARCHAR(24)) FROM DETALLE_DOC WHERE IDD = 801")
                 .toString(),
             QString("1.25"));
    QCOMPARE(
        insertReturning(db, "INSERT INTO CLIENTES (ID, APELLIDOS) VALUES (0, 'PEÑA') RETURNING ID"),
        43);
    QCOMPARE(insertReturning(db, "INSERT INTO RUBRO (ID, RUBRO) VALUES (0, 'CAFÉ €') RETURNING ID"),
             4);
    QCOMPARE(scalar(db, "SELECT RUBRO FROM RUBRO WHERE ID = 4").toString(), QString("CAFÉ €"));
    QCOMPARE(
        insertReturning(db, "INSERT INTO USUARIOS (ID, NOMBRE) VALUES (0, 'OTRO') RETURNING ID"),
        6);

    // Stock to the gram.
    run(db,
        "UPDATE ARTICULOS SET CANTIDAD_V = CANTIDAD_V + CAST(:q AS NUMERIC(9,3)) WHERE ID = 900",
        {{":q", 0.125}});
    QCOMPARE(
        scalar(db, "SELECT CAST(STOCK AS VARCHAR(24)) FROM ARTICULOS WHERE ID = 900").toString(),
        QString("8.375"));

    // An authorised document's row stands; a pending one takes its answer; a number is one
    // document's.
    run(db,
        "INSERT INTO COMPROBANTES_FISCALES (IDF, PTO_VTA, CBTE_TIPO, ESTADO, DOC_TIPO, DOC_NRO, "
        "CONDICION_IVA) VALUES (500, 1, 1, 'P', 80, '20123456786', 1)");
    run(db, "UPDATE COMPROBANTES_FISCALES SET CBTE_NRO = 1, ESTADO = 'A', CAE = '76123456789012' "
            "WHERE IDF = 500");
    QVERIFY_THROWS_EXCEPTION(DbError,
                             run(db, "UPDATE COMPROBANTES_FISCALES SET CAE = '1' WHERE IDF = 500"));
    QVERIFY_THROWS_EXCEPTION(DbError, run(db, "DELETE FROM COMPROBANTES_FISCALES WHERE IDF = 500"));
    QVERIFY_THROWS_EXCEPTION(DbError,
                             run(db, "INSERT INTO COMPROBANTES_FISCALES (IDF, PTO_VTA, CBTE_TIPO, "
                                     "CBTE_NRO, ESTADO, DOC_TIPO, DOC_NRO, CONDICION_IVA) "
                                     "VALUES (501, 1, 1, 1, 'P', 99, '0', 5)"));
    // Documents not numbered yet do not clash.
    run(db,
        "INSERT INTO COMPROBANTES_FISCALES (IDF, PTO_VTA, CBTE_TIPO, ESTADO, DOC_TIPO, DOC_NRO, "
        "CONDICION_IVA) VALUES (501, 1, 1, 'P', 99, '0', 5)");

    // A sale stored as the counter stores it, with its lines and its payment; the keys hold.
    OpenSale sale;
    QVERIFY(sale.addLine(
        SaleLine::article(*articulos::porCodigo(db, "7790001"), Quantity::fromUnits(2000))));
    QVERIFY(sale.setDocument("B", 42, "MUÑOZ"));
    const StoredDocument stored = GuardarDocumento(db, sale, testdb::kOperador);
    QCOMPARE(stored.idf, 502);
    QCOMPARE(rows(db, QStringLiteral("SELECT d.LETRA, l.IDD, l.IDART, CAST(l.SUBTOTAL AS "
                                     "VARCHAR(24)), p.ID_MEDIO, CAST(p.IMPORTE AS VARCHAR(24)) "
                                     "FROM DOCUMENTOS d JOIN DETALLE_DOC l ON l.IDFAC = d.IDF "
                                     "JOIN PAGOS p ON p.IDF = d.IDF WHERE d.IDF = %1")
                          .arg(stored.idf)),
             QStringList{"B|802|7|30.50|1|30.50"});
    QVERIFY_THROWS_EXCEPTION(DbError, run(db, "INSERT INTO PAGOS (ID, IDF, ID_MEDIO, IMPORTE) "
                                              "VALUES (0, 999, 1, 1)"));
    QVERIFY_THROWS_EXCEPTION(DbError,
                             run(db, "INSERT INTO DETALLE_DOC (IDD, IDFAC) VALUES (800, 500)"));

    // An up-to-date database opens without another copy.
    dm.close();
    dm.open(TestDatabase::settingsFor(path));
    QCOMPARE(QDir(folder.path()).entryList({"ANTIGUA-*.fbk"}).size(), 1);
}

// Every kind of payment the columns held becomes rows that add up to it to the cent.
void TestUpgrade::paymentsBecomeRows()
{
    QStringList expected;
    const QString path = version8Database([&](const QSqlDatabase &db) {
        struct Old
        {
            const char *letter;
            int forma;
            const char *total, *cash, *card, *change;
            QStringList rows; // method|amount
        };
        const Old olds[] = {
            {"C", 0, "10.00", "10.00", "0.00", "0.00", {"1|10.00"}},             // cash, exact
            {"C", 0, "7.35", "10.00", "0.00", "2.65", {"1|10.00"}},              // cash with change
            {"B", 1, "99.99", "0.00", "99.99", "0.00", {"7|99.99"}},             // card
            {"C", 2, "50.01", "20.00", "30.01", "0.00", {"1|20.00", "7|30.01"}}, // split
            {"C",
             2,
             "50.00",
             "25.00",
             "30.00",
             "5.00",
             {"1|25.00", "7|30.00"}},                              // split with change
            {"NC", 0, "3.10", "3.10", "0.00", "0.00", {"1|3.10"}}, // credit note: money out
            {"P", 0, "8.00", "0.00", "0.00", "0.00", {}},          // quotation: no money
        };
        for (const Old &o : olds) {
            const int idf = oldDocument(db, o.letter, o.forma, o.total, o.cash, o.card, o.change);
            for (const QString &r : o.rows)
                expected << QStringLiteral("%1|%2").arg(idf).arg(r);
        }
    });
    Tdm dm(QStringLiteral("after"));
    // The layout of a database made new.
    const QString problem = upgradeProblem(dm, path);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QSqlDatabase &db = dm.DB;
    QCOMPARE(
        rows(
            db,
            "SELECT IDF, ID_MEDIO, CAST(IMPORTE AS VARCHAR(24)) FROM PAGOS ORDER BY IDF, ID_MEDIO"),
        expected);
    QCOMPARE(
        rows(db, "SELECT COUNT(*) FROM PAGOS WHERE ID_RECIBO IS NOT NULL OR REFERENCIA IS NOT NULL "
                 "OR CUOTAS IS NOT NULL"),
        QStringList{"0"});
    // The change stays with the document.
    QCOMPARE(rows(db, "SELECT CAST(SUM(VUELTO) AS VARCHAR(24)) FROM DOCUMENTOS"),
             QStringList{"7.65"});
    // The shipped methods, and the old card payments' own method, kept out of new sales.
    QCOMPARE(rows(db, "SELECT ID, NOMBRE, TIPO, ABRE_CAJON, DA_VUELTO, CUOTAS, ACTIVO, ORDEN FROM "
                      "MEDIOS_PAGO "
                      "ORDER BY ORDEN"),
             (QStringList{"1|Efectivo|0|1|1|0|1|1", "2|Tarjeta de débito|1|0|0|0|1|2",
                          "3|Tarjeta de crédito|1|0|0|1|1|3", "4|Transferencia|2|0|0|0|1|4",
                          "5|QR / billetera|3|0|0|0|1|5", "6|Cuenta corriente|4|0|0|0|1|6",
                          "7|Tarjeta|1|0|0|0|0|7"}));
    QCOMPARE(pagos::medios(db).size(), std::size_t(6));
    QCOMPARE(pagos::medios(db, false).back().nombre, QString("Tarjeta"));
    // New rows take the next identifiers; a receipt is numbered after its identifier.
    QCOMPARE(insertReturning(
                 db, "INSERT INTO MEDIOS_PAGO (ID, NOMBRE, TIPO, ABRE_CAJON, DA_VUELTO, CUOTAS, "
                     "ACTIVO, ORDEN) VALUES (0, 'Cheque', 5, 0, 0, 0, 1, 8) RETURNING ID"),
             8);
    QCOMPARE(rows(db, "INSERT INTO RECIBOS (ID, NUMERO, FECHA, HORA, ID_CLIENTE, IMPORTE) "
                      "VALUES (0, 0, CURRENT_DATE, CURRENT_TIME, 1, 5) RETURNING ID, NUMERO"),
             QStringList{"1|1"});
}

// A payment the rows cannot hold (a negative amount, written by hand) stops the upgrade with a
// Spanish message naming the document; no payment is converted and the version stays.
void TestUpgrade::paymentThatCannotBeRowsStopsTheUpgrade()
{
    int numero = 0;
    const QString path = version8Database([&](const QSqlDatabase &db) {
        oldDocument(db, "C", 0, "10.00", "10.00", "0.00", "0.00");
        const int idf = oldDocument(db, "C", 2, "10.00", "15.00", "-5.00", "0.00");
        numero = scalar(db, "SELECT NUMERO FROM DOCUMENTOS WHERE IDF = :i", {{":i", idf}}).toInt();
    });
    Tdm dm(QStringLiteral("after"));
    try {
        dm.open(TestDatabase::settingsFor(path));
        QFAIL("a payment that does not add up was converted");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("documento Nº %1").arg(numero)),
                 qPrintable(e.message()));
    }
    QCOMPARE(schema::version(dm.DB), 8);
    QCOMPARE(scalar(dm.DB, "SELECT COUNT(*) FROM PAGOS").toInt(), 0);
    QCOMPARE(scalar(dm.DB, "SELECT COUNT(*) FROM MEDIOS_PAGO").toInt(), 0);
    QCOMPARE(rows(dm.DB, "SELECT CAST(SUM(PAGO_EFECTIVO) AS VARCHAR(24)) || '|' || "
                         "CAST(SUM(PAGO_TARJETA) AS VARCHAR(24)) FROM DOCUMENTOS"),
             QStringList{"25.00|-5.00"});
}

// The file of a shop that an earlier release took as far as version 8 without the documents'
// keys: the payments' step gives them first, and the document's payment refers to it.
void TestUpgrade::version8WithoutKeysIsUpgraded()
{
    const QString path = version8WithoutKeys();
    Tdm dm(QStringLiteral("after"));
    const QString problem = upgradeProblem(dm, path);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(rows(dm.DB, "SELECT d.TOTAL, p.ID_MEDIO, p.IMPORTE FROM DOCUMENTOS d "
                         "JOIN PAGOS p ON p.IDF = d.IDF"),
             QStringList{"30.5|1|30.5"});
}

void TestUpgrade::repeatedOrEmptyIdentifiersStopTheUpgrade_data()
{
    QTest::addColumn<bool>("version8"); // an earlier release's file at version 8, or the old one
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("named"); // what the message says of them
    const QString repeatIdf = "INSERT INTO DOCUMENTOS (IDF, NUMERO, TOTAL) "
                              "SELECT IDF, NUMERO + 1, 1 FROM DOCUMENTOS";
    // The old program's own trigger gives every new document an IDF: the second is made the same.
    QTest::newRow("repeated IDF")
        << false
        << QStringList{"INSERT INTO DOCUMENTOS (IDF, NUMERO, TOTAL) VALUES (0, 481, 1)",
                       "UPDATE DOCUMENTOS SET IDF = 500 WHERE NUMERO = 481"}
        << QStringList{"DOCUMENTOS: IDF repetido: 500 (2 filas)"};
    QTest::newRow("empty IDF") << false << QStringList{"UPDATE DOCUMENTOS SET IDF = NULL"}
                               << QStringList{"DOCUMENTOS: 1 fila sin IDF"};
    QTest::newRow("repeated and empty IDD, both tables")
        << false
        << QStringList{"INSERT INTO DETALLE_DOC (IDD, IDFAC) VALUES (800, 500)",
                       "INSERT INTO DETALLE_DOC (IDD, IDFAC) VALUES (800, 500)",
                       "INSERT INTO DETALLE_DOC (IDD, IDFAC) VALUES (NULL, 500)",
                       "INSERT INTO DETALLE_DOC (IDD, IDFAC) VALUES (NULL, 500)",
                       "UPDATE DOCUMENTOS SET IDF = NULL"}
        << QStringList{"DOCUMENTOS: 1 fila sin IDF",
                       "DETALLE_DOC: IDD repetido: 800 (3 filas); 2 filas sin IDD"};
    QTest::newRow("repeated IDF at version 8")
        << true
        << QStringList{"ALTER TRIGGER DOCUMENTOS_BI INACTIVE", repeatIdf,
                       "ALTER TRIGGER DOCUMENTOS_BI ACTIVE"}
        << QStringList{"DOCUMENTOS: IDF repetido: 1 (2 filas)"};
}

// A file whose documents or lines repeat an identifier, or lack one, cannot have their keys:
// the upgrade stops before changing anything, saying in Spanish which they are and what to do.
void TestUpgrade::repeatedOrEmptyIdentifiersStopTheUpgrade()
{
    QFETCH(bool, version8);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, named);
    QTemporaryDir folder;
    const QString path = version8 ? version8WithoutKeys(changes)
                                  : oldDatabase(folder.path(), "WIN1252", false, false, changes);
    Tdm dm(QStringLiteral("refused"));
    try {
        dm.open(TestDatabase::settingsFor(path));
        QFAIL("the keys were made over repeated or empty identifiers");
    } catch (const DbError &e) {
        QVERIFY2(e.message().startsWith("No se pudo actualizar la base de datos: cada documento "
                                        "necesita un número interno propio"),
                 qPrintable(e.message()));
        for (const QString &n : named)
            QVERIFY2(e.message().contains(n), qPrintable(e.message()));
        QVERIFY2(e.message().contains("No se cambió nada"), qPrintable(e.message()));
    }
    QCOMPARE(schema::version(dm.DB), version8 ? 8 : 0);
    QVERIFY(!hasKey(dm.DB, "DOCUMENTOS"));
    QVERIFY(!hasKey(dm.DB, "DETALLE_DOC"));
    if (version8) {
        QCOMPARE(scalar(dm.DB, "SELECT COUNT(*) FROM RDB$RELATIONS "
                               "WHERE RDB$RELATION_NAME IN ('MEDIOS_PAGO', 'PAGOS')")
                     .toInt(),
                 0);
    } else {
        QCOMPARE(scalar(dm.DB, "SELECT CLAVE FROM USUARIOS WHERE ID = 1").toString(),
                 QString("958"));
        QCOMPARE(scalar(dm.DB, "SELECT COUNT(*) FROM RDB$TRIGGERS "
                               "WHERE RDB$TRIGGER_NAME = 'DOCUMENTOS_NUEVO'")
                     .toInt(),
                 1);
    }
}

// Every row stored before the counter takes a value of its own, and from then on the counter moves
// with the copied columns only: an upgraded database behaves as a new one.
void TestUpgrade::changeCounterIsAddedToVersion12()
{
    const QString path = TestDatabase::freshFile();
    int article = 0;
    {
        Tdm dm(QStringLiteral("version10"));
        dm.open(TestDatabase::settingsFor(path));
        removeChangeCounter(dm.DB);
        article = testdb::addArticle(dm.DB, {0, "779001", "YERBA", 1500, 21});
        testdb::addCustomer(dm.DB, {0, "PÉREZ"});
    }
    Tdm dm(QStringLiteral("after"));
    const QString problem = upgradeProblem(dm, path);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QSqlDatabase &db = dm.DB;

    QStringList counters;
    for (const QString &table : kCopiedTables)
        counters << rows(db, QStringLiteral("SELECT CAMBIO FROM %1").arg(table));
    QVERIFY(!counters.contains("NULL"));
    QCOMPARE(QSet<QString>(counters.begin(), counters.end()).size(), counters.size());
    QCOMPARE(scalar(db, "SELECT GEN_ID(GEN_CAMBIOS, 0) FROM RDB$DATABASE").toInt(),
             counters.size());

    const auto counterOf = [&] {
        return scalar(db, "SELECT CAMBIO FROM ARTICULOS WHERE ID = :i", {{":i", article}})
            .toLongLong();
    };
    const qint64 before = counterOf();
    run(db, "UPDATE ARTICULOS SET CANTIDAD_V = 3 WHERE ID = :i", {{":i", article}});
    QCOMPARE(counterOf(), before);
    run(db, "UPDATE ARTICULOS SET PRECIO_VTA = 1600 WHERE ID = :i", {{":i", article}});
    QCOMPARE_GT(counterOf(), before);
    run(db, "DELETE FROM ARTICULOS WHERE ID = :i", {{":i", article}});
    QCOMPARE(rows(db, "SELECT TABLA, ID FROM BORRADOS"),
             QStringList{QStringLiteral("ARTICULOS|%1").arg(article)});
}

// A database of version 13: the search text's function of then, the lines' articles indexed and
// not marked. Upgraded, the articles that any document names are marked (a quotation's too), and
// a line stored later marks its own; the index is gone and the searches still drop accents.
void TestUpgrade::version13GetsItsArticlesMarked()
{
    const QString path = TestDatabase::freshFile();
    {
        Tdm dm(QStringLiteral("version13"));
        dm.open(TestDatabase::settingsFor(path));
        for (int id : {1, 2, 3})
            testdb::addArticle(dm.DB, {id, QString::number(id), "ÑANDÚ"});
        unmarkArticles(dm.DB);
        // A stand-in that keeps the accents, so that the upgraded function shows.
        run(dm.DB, "ALTER FUNCTION TEXTO_BUSQUEDA (T VARCHAR(62)) RETURNS VARCHAR(62) AS "
                   "BEGIN RETURN UPPER(T); END");
        setVersion(dm.DB, 13);
        for (const auto &[letter, article] : {std::pair{"C", 1}, std::pair{"P", 2}}) {
            run(dm.DB, "INSERT INTO DOCUMENTOS (IDF, NUMERO, LETRA, TOTAL) VALUES (0, 0, :l, 10)",
                {{":l", letter}});
            run(dm.DB,
                "INSERT INTO DETALLE_DOC (IDD, IDFAC, IDART, CANTIDAD, PRECIO_VTA) "
                "VALUES (0, (SELECT MAX(IDF) FROM DOCUMENTOS), :a, 1, 10)",
                {{":a", article}});
        }
        // Olives were sold by the quarter kilo: the upgrade marks them sold by weight.
        run(dm.DB, "UPDATE DETALLE_DOC SET CANTIDAD = 0.25 WHERE IDART = 2");
    }
    Tdm dm(QStringLiteral("after"));
    const QString problem = upgradeProblem(dm, path);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QSqlDatabase &db = dm.DB;
    QCOMPARE(rows(db, "SELECT ID, EN_DOCUMENTOS, COALESCE(POR_PESO, 0) FROM ARTICULOS ORDER BY ID"),
             (QStringList{"1|1|0", "2|1|1", "3|0|0"}));
    run(db, "INSERT INTO DETALLE_DOC (IDD, IDFAC, IDART, CANTIDAD, PRECIO_VTA) "
            "VALUES (0, (SELECT MAX(IDF) FROM DOCUMENTOS), 3, 1, 10)");
    QCOMPARE(scalar(db, "SELECT EN_DOCUMENTOS FROM ARTICULOS WHERE ID = 3").toInt(), 1);
    QCOMPARE(articulos::porDescripcion(db, "ñandú%").size(), qsizetype(3));
}

void TestUpgrade::serverDatabaseIsUpgraded()
{
    SKIP_WITHOUT_SERVER();
    QTemporaryDir folder;
    const QString path = oldDatabase(folder.path(), "ISO8859_1");
    const DatabaseSettings s = TestDatabase::settingsFor(path, true);
    Tdm dm(QStringLiteral("server"));
    dm.open(s);
    QCOMPARE(schema::version(dm.DB), Tdm::kSchemaVersion);
    QCOMPARE(scalar(dm.DB, "SELECT APELLIDOS FROM CLIENTES WHERE ID = 42").toString(),
             QString("MUÑOZ"));
    // The server wrote the copy beside the file.
    QCOMPARE(QDir(folder.path()).entryList({"ANTIGUA-*.fbk"}).size(), 1);
}

void TestUpgrade::newerDatabaseIsRefused()
{
    const QString path = TestDatabase::freshFile();
    {
        Tdm dm;
        dm.open(TestDatabase::settingsFor(path));
        run(dm.DB, "INSERT INTO VERSION_ESQUEMA (VERSION) VALUES (:v)",
            {{":v", Tdm::kSchemaVersion + 1}});
    }
    Tdm dm;
    try {
        dm.open(TestDatabase::settingsFor(path));
        QFAIL("a newer database was opened");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains("más nueva"), qPrintable(e.message()));
    }
}

void TestUpgrade::failedBackupLeavesTheDatabaseAlone()
{
    TmpfsMount disk(4096);
    if (!disk.mounted())
        QSKIP("a tmpfs cannot be mounted here (needs root)");
    const QString path = oldDatabase(disk.path(), "UTF8");
    disk.fillLeaving(0);
    Tdm dm(QStringLiteral("full"));
    try {
        dm.open(TestDatabase::settingsFor(path));
        QFAIL("the upgrade ran without a backup");
    } catch (const DbError &e) {
        QVERIFY2(e.message().startsWith("No se pudo hacer la copia de seguridad"),
                 qPrintable(e.fullText()));
        QVERIFY(e.message().contains(path));
    }
    QCOMPARE(schema::version(dm.DB), 0);
    QCOMPARE(scalar(dm.DB, "SELECT CLAVE FROM USUARIOS WHERE ID = 1").toString(), QString("958"));
    QCOMPARE(QDir(disk.path()).entryList({"ANTIGUA-*.fbk"}), QStringList());
}

void TestUpgrade::missingDatabase_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<bool>("created");
    const QString defaultPath = QDir(TestDatabase::scratchFolder()).filePath("DATOS.GDB");
    QTest::newRow("first start") << QString() << true;
    QTest::newRow("default path named in Tarvo.ini") << defaultPath << false;
    QTest::newRow("moved or mistyped")
        << QDir(TestDatabase::scratchFolder()).filePath("OTRA/DATOS.GDB") << false;
}

void TestUpgrade::missingDatabase()
{
    QFETCH(QString, named);
    QFETCH(bool, created);
    IniFile ini(QDir(TestDatabase::scratchFolder()).filePath("Tarvo.ini"));
    if (!named.isEmpty())
        ini.setValue("Database", "Database", named);
    const DatabaseSettings settings = DatabaseSettings::fromIni(ini);
    QFile::remove(settings.database);
    Tdm dm(QStringLiteral("missing"));
    if (created) {
        dm.open(settings);
        QCOMPARE(schema::version(dm.DB), Tdm::kSchemaVersion);
        QVERIFY(login::check(dm.DB, "ADM", "958"));
        // Nothing to upgrade, so no backup copy.
        QCOMPARE(QFileInfo(settings.database).dir().entryList({"DATOS-*.fbk"}), QStringList());
        dm.close();
    } else {
        try {
            dm.open(settings);
            QFAIL("a missing database was created");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(settings.database), qPrintable(e.message()));
        }
        QVERIFY(!QFile::exists(settings.database));
    }
    QFile::remove(settings.database);
}

void TestUpgrade::halfMadeDatabaseIsNeverTheDatabase()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("DATOS.GDB");
    DatabaseSettings settings = TestDatabase::settingsFor(path);
    settings.createWhenMissing = true;

    // A start killed while building left the start of a database under the building name.
    {
        QFile template_(TestDatabase::freshFile());
        QVERIFY(template_.open(QIODevice::ReadOnly));
        QFile half(path + ".nueva");
        QVERIFY(half.open(QIODevice::WriteOnly));
        half.write(template_.read(16384));
    }
    {
        Tdm dm(QStringLiteral("half"));
        dm.open(settings);
        QCOMPARE(schema::version(dm.DB), Tdm::kSchemaVersion);
        QCOMPARE(scalar(dm.DB, "SELECT RUBRO FROM RUBRO WHERE ID = 1").toString(),
                 QString("VARIOS"));
    }
    QVERIFY(!QFile::exists(path + ".nueva"));

    // A database that cannot be built leaves nothing under the final name.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path + ".nueva/ocupado"));
    Tdm dm(QStringLiteral("blocked"));
    QVERIFY_THROWS_EXCEPTION(DbError, dm.open(settings));
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestUpgrade)
#include "test_upgrade.moc"
