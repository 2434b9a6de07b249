/*
 * Checks the data layer, using a fresh TestDatabase wherever a database is needed. The database
 * tests cover the seeded rows, each table's column layout, generators, computed columns, the
 * search text, script splitting, the wording of engine errors and the reading connection. The
 * other tests cover file permissions, log rotation, Money, Rate and Quantity arithmetic, the INI
 * reader and writer, and login with its password rules. Database tests seed rows with the testdb
 * helpers and read them back with scalar or rows. The arithmetic tests need no database, and the
 * INI tests only use TestDatabase's scratch folder for their files. Data-driven cases add named
 * rows in a _data method, which the test fetches with QFETCH.
 */
#include "AppPaths.h"
#include "Backup.h"
#include "DbError.h"
#include "Decimal.h"
#include "IniFile.h"
#include "Login.h"
#include "Options.h"
#include "Passwords.h"
#include "ProgramLog.h"
#include "ReadingConnection.h"
#include "Sql.h"
#include "Tdm.h"
#include "TestDatabase.h"
#include "TextFile.h"
#include "TicketPrinterSettings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

#include <sys/stat.h>

using testdb::addCustomer;
using testdb::addUser;
using testdb::columnsOf;
using testdb::run;
using testdb::scalar;

class TestData : public QObject
{
    Q_OBJECT

private slots:
    void requiredRows();
    void newFilesArePrivate();
    void databaseErrorsReadInSpanish_data();
    void databaseErrorsReadInSpanish();
    void logKeepsTwoFilesAtMost();
    void schemaColumns_data();
    void schemaColumns();
    void identifiersFromGenerators();
    void computedColumns();
    void charPaddingAndSpanishText();
    void searchText_data();
    void searchText();
    void scriptSplitting();
    void quickReadsAreExactAndSeeEveryCommit();

    void decimalParse_data();
    void decimalParse();
    void rounding_data();
    void rounding();
    void lineAmountThatDoesNotFitIsRefused_data();
    void lineAmountThatDoesNotFitIsRefused();

    void iniKeysFoundWhateverTheirCase();
    void iniInlineCommentsAndQuotes_data();
    void iniInlineCommentsAndQuotes();
    void ticketPrinterSettingsAsTheReadmeWritesThem();
    void iniWithNulByteIsRefusedAndKept_data();
    void iniWithNulByteIsRefusedAndKept();

    void login_data();
    void login();
    void clearPasswordIsHashedAfterLogin();
    void unknownNameTakesAsLongAsWrongPassword();
    void newPasswordRules_data();
    void newPasswordRules();
};

void TestData::requiredRows()
{
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    // A new database already holds the administrator ADM as user 1 with a hashed password,
    // customer 1 CONSUMIDOR FINAL, and RUBRO 1.
    QCOMPARE(scalar(db, "SELECT NOMBRE FROM USUARIOS WHERE ID = 1").toString(), QString("ADM"));
    QCOMPARE(scalar(db, "SELECT TIPO FROM USUARIOS WHERE ID = 1").toString(),
             QString("ADMINISTRADOR"));
    QVERIFY(passwords::isHash(scalar(db, "SELECT CLAVE FROM USUARIOS WHERE ID = 1").toString()));
    QCOMPARE(scalar(db, "SELECT APELLIDOS FROM CLIENTES WHERE ID = 1").toString(),
             QString("CONSUMIDOR FINAL"));
    QCOMPARE(scalar(db, "SELECT RUBRO FROM RUBRO WHERE ID = 1").toString(), QString("VARIOS"));
    // EMPRESA starts with exactly one row.
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM EMPRESA").toInt(), 1);
    // The shipped script makes the current layout: no upgrade step runs on a new database.
    QCOMPARE(testdb::rows(db, "SELECT VERSION FROM VERSION_ESQUEMA"),
             QStringList{QString::number(Tdm::kSchemaVersion)});
}

namespace {

// Returns the permission bits of path, including the set-id and sticky bits, with the file-type
// bits masked off. Returns -1 when stat fails, which never equals an expected mode.
int modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

// A new database holds the users' password hashes: its owner's alone from its creation, and so
// are its copies. A data folder that others may enter is closed to them, its owner's and group's
// access kept.
void TestData::newFilesArePrivate()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("DATOS.GDB");
    const DatabaseSettings s = TestDatabase::settingsFor(path);
    Tdm::createDatabase(path, s.user, s.password);
    // 0600 means read and write for the owner only.
    QCOMPARE(modeOf(path), 0600);
    // So are a backup copy of it and a database restored from one.
    const QString copy = folder.filePath("DATOS.fbk");
    backup::write(s, copy);
    QCOMPARE(modeOf(copy), 0600);
    const QString restored = folder.filePath("RESTAURADA.GDB");
    backup::restore(s, copy, restored);
    QCOMPARE(modeOf(restored), 0600);

    const QString home = folder.filePath("datos");
    QVERIFY(QDir().mkpath(home));
    // The folder is first opened to everyone, so the narrowing done by dataFolder can be seen.
    QVERIFY(::chmod(QFile::encodeName(home).constData(), 0755) == 0);
    const QByteArray before = qgetenv("TARVO_HOME");
    qputenv("TARVO_HOME", QFile::encodeName(home));
    const QString used = AppPaths::dataFolder();
    // The variable is restored before any check can fail, so later tests see the environment as it
    // was.
    qputenv("TARVO_HOME", before);
    QCOMPARE(used, home);
    // dataFolder removes the others' bits from the 0755 folder and keeps the owner's and group's,
    // which gives 0750.
    QCOMPARE(modeOf(home), 0750);
}

void TestData::databaseErrorsReadInSpanish_data()
{
    // An empty statement opens a file that is no database.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("advice");
    // The ARTICULOS row inserted before each statement already holds code 779, so this insert
    // repeats it.
    QTest::newRow("repeated code") << "INSERT INTO ARTICULOS (ID, CODIGO) VALUES (0, '779')"
                                   << "Ya existe un registro con ese mismo dato";
    // Fifty-one characters are one more than APELLIDOS, a VARCHAR(50), can hold.
    QTest::newRow("too long") << "INSERT INTO CLIENTES (ID, APELLIDOS) VALUES (0, '"
                                     + QString(51, u'X') + "')"
                              << "Un dato es más largo o más grande de lo que admite";
    // APELLIDOS is NOT NULL, so a customer given only an ID is refused.
    QTest::newRow("required") << "INSERT INTO CLIENTES (ID) VALUES (0)"
                              << "Falta un dato obligatorio.";
    QTest::newRow("anything else") << ""
                                   << "Falló la base de datos. Vuelva a intentarlo";
}

// What the shop reads is Spanish and says what to do; the engine's own text is only logged.
void TestData::databaseErrorsReadInSpanish()
{
    QFETCH(QString, statement);
    QFETCH(QString, advice);
    TestDatabase t;
    run(t.dm.DB, "INSERT INTO ARTICULOS (ID, CODIGO) VALUES (0, '779')");
    QString shown;
    QString engine;
    try {
        if (statement.isEmpty()) {
            // For the empty row, a plain text file is opened as a database through a second Tdm
            // with its own connection name.
            const QString file = TestDatabase::scratchFolder() + "/TEXTO.GDB";
            fixtures::writeText(file, "no es una base de datos\n");
            Tdm other(QStringLiteral("otra"));
            other.open(TestDatabase::settingsFor(file));
        } else {
            run(t.dm.DB, statement);
        }
        // Getting here means no DbError was thrown, and that fails the case.
        QFAIL("the database took it");
    } catch (const DbError &e) {
        shown = e.fullText();
        engine = e.databaseText();
    }
    // The action's sentence, then what the failure means.
    QVERIFY2(shown.section("\n\n", 1).startsWith(advice), qPrintable(shown));
    QVERIFY(!engine.isEmpty());
    // The engine's own message must exist, but its first twenty characters must not appear in what
    // the shop is shown.
    QVERIFY2(!shown.contains(engine.left(20)), qPrintable(shown));
}

void TestData::logKeepsTwoFilesAtMost()
{
    // Both log files are removed first, so nothing from an earlier run is read back.
    QFile::remove(programlog::path());
    QFile::remove(programlog::path() + ".1");
    programlog::install();
    // Each long line is over half of kMaxBytes, so two of them together pass the limit.
    const QString half(programlog::kMaxBytes / 2 + 10, u'x');
    qWarning().noquote() << "primero" << half;
    qWarning().noquote() << "segundo" << half;
    qWarning().noquote() << "tercero";
    qWarning().noquote() << "cuarto";
    // The default handler is restored before the files are read, so later messages stay out of the
    // log.
    qInstallMessageHandler(nullptr);
    QFile current(programlog::path());
    QFile older(programlog::path() + ".1");
    QVERIFY(current.open(QIODevice::ReadOnly) && older.open(QIODevice::ReadOnly));
    const QByteArray now = current.readAll();
    // After rotation the current file holds only the lines written after "segundo", each warning
    // prefixed "aviso: ". The older file, .1, holds "segundo".
    QVERIFY(now.contains("aviso: tercero") && now.contains("aviso: cuarto")
            && !now.contains("segundo"));
    QVERIFY(older.readAll().contains("segundo"));
    // The current log must be readable by neither the group nor others.
    QCOMPARE(current.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

void TestData::schemaColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("ARTICULOS") << "ARTICULOS"
                               << QStringList{"ID INTEGER NOT NULL",
                                              "CODIGO CHAR(15)",
                                              "DESCRIPCION VARCHAR(60)",
                                              "COSTO NUMERIC(9,2)",
                                              "PRECIO_VTA NUMERIC(9,2)",
                                              "PRECIO_VTA_2 NUMERIC(9,2)",
                                              "IVA NUMERIC(4,2)",
                                              "FOTO BLOB",
                                              "CANTIDAD_C NUMERIC(18,3)",
                                              "CANTIDAD_V NUMERIC(18,3)",
                                              "STOCK NUMERIC(18,3) COMPUTED",
                                              "ID_RUBRO INTEGER",
                                              "COD_EXTRA VARCHAR(15)",
                                              "CAMBIO BIGINT",
                                              "EN_DOCUMENTOS SMALLINT NOT NULL",
                                              "POR_PESO SMALLINT"};
    QTest::newRow("RUBRO") << "RUBRO"
                           << QStringList{"ID SMALLINT NOT NULL", "RUBRO VARCHAR(40)",
                                          "CAMBIO BIGINT"};
    QTest::newRow("CLIENTES") << "CLIENTES"
                              << QStringList{"ID INTEGER",
                                             "NOMBRES VARCHAR(50)",
                                             "APELLIDOS VARCHAR(50) NOT NULL",
                                             "TIPODOC VARCHAR(40)",
                                             "NUMDOC VARCHAR(20)",
                                             "TIPO_RESPONSABLE VARCHAR(30)",
                                             "DOMICILIO VARCHAR(60)",
                                             "TELEFONO VARCHAR(20)",
                                             "LISTA_PRE SMALLINT",
                                             "LIMITE_CREDITO NUMERIC(18,2)",
                                             "DOC_TIPO SMALLINT",
                                             "DOC_NRO VARCHAR(11)",
                                             "CONDICION_IVA SMALLINT",
                                             "CAMBIO BIGINT"};
    QTest::newRow("USUARIOS") << "USUARIOS"
                              << QStringList{"ID SMALLINT NOT NULL", "NOMBRE VARCHAR(40)",
                                             "TIPO VARCHAR(20)", "CLAVE VARCHAR(128)",
                                             "CAMBIO BIGINT"};
    QTest::newRow("EMPRESA") << "EMPRESA"
                             << QStringList{"NOMBRE VARCHAR(50)",
                                            "LOCALIDAD VARCHAR(50)",
                                            "DIRECCION VARCHAR(50)",
                                            "TELEFONOS VARCHAR(30)",
                                            "EMAIL VARCHAR(50)",
                                            "WEB VARCHAR(60)",
                                            "LOGO BLOB",
                                            "CUIT VARCHAR(11)",
                                            "CONDICION_IVA VARCHAR(30)",
                                            "IIBB VARCHAR(20)",
                                            "INICIO_ACTIVIDADES DATE",
                                            "CAMBIO BIGINT"};
    QTest::newRow("DOCUMENTOS") << "DOCUMENTOS"
                                << QStringList{"IDF INTEGER NOT NULL", "NUMERO INTEGER NOT NULL",
                                               "FECHA DATE",           "ID_CLIENTE INTEGER",
                                               "LETRA CHAR(2)",        "COSTO_TOTAL NUMERIC(9,2)",
                                               "TOTAL NUMERIC(9,2)",   "HORA TIME",
                                               "ID_OPERADOR INTEGER",  "TOKEN_VENTA VARCHAR(36)",
                                               "VUELTO NUMERIC(9,2)",  "CAJA VARCHAR(20)"};
    QTest::newRow("DETALLE_DOC") << "DETALLE_DOC"
                                 << QStringList{"IDD INTEGER NOT NULL",
                                                "IDFAC INTEGER",
                                                "IDART INTEGER",
                                                "CANTIDAD NUMERIC(9,3)",
                                                "PRECIO_VTA NUMERIC(9,2)",
                                                "FECHA DATE",
                                                "OPERADOR INTEGER",
                                                "IVA NUMERIC(4,2)",
                                                "IMPORTE_IVA NUMERIC(9,2)",
                                                "IDRUB INTEGER",
                                                "SUBTOTAL NUMERIC(18,2) COMPUTED",
                                                "DESCRIPCION VARCHAR(60)"};
    QTest::newRow("CIERRES_CAJA") << "CIERRES_CAJA"
                                  << QStringList{"ID INTEGER NOT NULL",
                                                 "CAJA VARCHAR(20) NOT NULL",
                                                 "NUMERO INTEGER NOT NULL",
                                                 "FECHA DATE NOT NULL",
                                                 "HORA TIME NOT NULL",
                                                 "ID_OPERADOR INTEGER NOT NULL",
                                                 "DOCUMENTOS INTEGER NOT NULL",
                                                 "PRIMER_DOC INTEGER",
                                                 "ULTIMO_DOC INTEGER",
                                                 "HASTA_IDF INTEGER NOT NULL",
                                                 "FONDO NUMERIC(18,2) NOT NULL",
                                                 "EFECTIVO NUMERIC(18,2) NOT NULL",
                                                 "VUELTO NUMERIC(18,2) NOT NULL",
                                                 "TARJETA NUMERIC(18,2) NOT NULL",
                                                 "ESPERADO NUMERIC(18,2) NOT NULL",
                                                 "CONTADO NUMERIC(18,2) NOT NULL",
                                                 "DIFERENCIA NUMERIC(18,2) NOT NULL",
                                                 "HASTA_RECIBO INTEGER NOT NULL"};
}

void TestData::schemaColumns()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    TestDatabase t;
    // The columns are compared as an ordered list of name, type and NOT NULL or COMPUTED. A column
    // that is added, removed, retyped or moved fails the case.
    QCOMPARE(columnsOf(t.dm.DB, table), columns);
}

void TestData::identifiersFromGenerators()
{
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    // 0 and NULL are both replaced; new identifiers do not collide with the seeded rows.
    run(db, "INSERT INTO ARTICULOS (ID, CODIGO) VALUES (0, 'A')");
    run(db, "INSERT INTO ARTICULOS (ID, CODIGO) VALUES (NULL, 'B')");
    // Two distinct positive identifiers show that the two rows did not receive the same generated
    // value.
    QCOMPARE(scalar(db, "SELECT COUNT(DISTINCT ID) FROM ARTICULOS WHERE ID > 0").toInt(), 2);
    addCustomer(db, {0, "PEREZ"});
    // The generated ID is above 1 because customer 1 is seeded.
    QVERIFY(scalar(db, "SELECT ID FROM CLIENTES WHERE APELLIDOS = 'PEREZ'").toInt() > 1);
    run(db, "INSERT INTO USUARIOS (ID, NOMBRE) VALUES (0, 'ANA')");
    QVERIFY(scalar(db, "SELECT ID FROM USUARIOS WHERE NOMBRE = 'ANA'").toInt() > 1);

    // A document's identifier always grows, even past one given by hand; its number follows it.
    run(db, "INSERT INTO DOCUMENTOS (IDF, NUMERO, LETRA) VALUES (0, 0, 'C')");
    // The 500 typed here is replaced as well: MAX(IDF) is 2 afterwards, and both rows have NUMERO
    // equal to IDF.
    run(db, "INSERT INTO DOCUMENTOS (IDF, NUMERO, LETRA) VALUES (500, 0, 'A')");
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DOCUMENTOS WHERE IDF = NUMERO").toInt(), 2);
    QCOMPARE(scalar(db, "SELECT MAX(IDF) FROM DOCUMENTOS").toInt(), 2);
    // IDFAC 1 points to the first document inserted above, and the 0 given for IDD is replaced by
    // a positive value.
    run(db, "INSERT INTO DETALLE_DOC (IDD, IDFAC, CANTIDAD, PRECIO_VTA) VALUES (0, 1, 1, 1)");
    QVERIFY(scalar(db, "SELECT IDD FROM DETALLE_DOC").toInt() > 0);
}

void TestData::computedColumns()
{
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    run(db,
        "INSERT INTO ARTICULOS (ID, CODIGO, CANTIDAD_C, CANTIDAD_V) VALUES (0, 'S', 10.5, 3.25)");
    // STOCK is CANTIDAD_C less CANTIDAD_V: 10.5 - 3.25 = 7.250, shown at the column's three
    // decimals.
    QCOMPARE(scalar(db, "SELECT CAST(STOCK AS VARCHAR(24)) FROM ARTICULOS WHERE CODIGO = 'S'")
                 .toString(),
             QString("7.250"));
    run(db, "INSERT INTO ARTICULOS (ID, CODIGO, CANTIDAD_C) VALUES (0, 'N', 4)");
    // An unset CANTIDAD_V counts as zero here, so STOCK is 4.000.
    QCOMPARE(scalar(db, "SELECT CAST(STOCK AS VARCHAR(24)) FROM ARTICULOS WHERE CODIGO = 'N'")
                 .toString(),
             QString("4.000"));
    // SUBTOTAL is quantity x price rounded half away from zero to the cent, as the program rounds.
    const struct
    {
        const char *cantidad, *precio;
        qint64 cents;
    } cases[] = {{"3", "10.00", 3000},   {"1.255", "3.99", 501}, {"0.125", "0.20", 3},
                 {"-1", "12.50", -1250}, {"2.5", "0.01", 3},     {"-0.005", "1.00", -1}};
    for (const auto &c : cases) {
        run(db, "DELETE FROM DETALLE_DOC");
        run(db, "INSERT INTO DETALLE_DOC (IDD, CANTIDAD, PRECIO_VTA) VALUES (0, :c, :p)",
            {{":c", QString(c.cantidad)}, {":p", QString(c.precio)}});
        // The engine's SUBTOTAL is read as a double and turned into Money, so its whole cents can
        // be compared.
        const Money sub = Money::fromDouble(
            scalar(db, "SELECT SUBTOTAL FROM DETALLE_DOC").toDouble());
        QCOMPARE(sub.units(), c.cents);
        // The program's lineAmount must give the same Money as the engine for the same texts. Both
        // parses use the C locale, where the point is the decimal separator.
        const auto mine = money::lineAmount(*Money::parse(QString(c.precio), QLocale::c()),
                                            *Quantity::parse(QString(c.cantidad), QLocale::c()));
        QCOMPARE(mine, sub);
    }
}

void TestData::charPaddingAndSpanishText()
{
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    const QString text = QStringLiteral("ÑANDÚ CAÑA ¿QUÉ? PINGÜINO €");
    run(db, "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION) VALUES (0, :c, :d)",
        {{":c", "779"}, {":d", text}});
    QCOMPARE(scalar(db, "SELECT DESCRIPCION FROM ARTICULOS WHERE CODIGO = :c", {{":c", "779"}})
                 .toString(),
             text);
    // CODIGO is CHAR(15), so it comes back padded with blanks, and trimmed() removes them.
    QCOMPARE(scalar(db, "SELECT CODIGO FROM ARTICULOS WHERE CODIGO = '779'").toString().trimmed(),
             QString("779"));
    run(db, "INSERT INTO DOCUMENTOS (IDF, NUMERO, LETRA) VALUES (0, 0, 'C')");
    // LETRA is CHAR(2): the stored 'C' is padded, yet comparing it with 'C' still matches.
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DOCUMENTOS WHERE LETRA = 'C'").toInt(), 1);
}

// The text the searches by description compare: upper case, the accents and tildes of Spanish
// and its neighbours taken off, every other character left as it is.
void TestData::searchText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "pan francés 1/2 kg"
                           << "PAN FRANCES 1/2 KG";
    QTest::newRow("ascii only") << "Yerba 500g"
                                << "YERBA 500G";
    QTest::newRow("lower case accents") << "áàâäãå éèêë íìîï óòôöõ úùûü ñçý"
                                        << "AAAAAA EEEE IIII OOOOO UUUU NCY";
    QTest::newRow("upper case accents") << "ÁÀÂÄÃÅ ÉÈÊË ÍÌÎÏ ÓÒÔÖÕ ÚÙÛÜ ÑÇÝ"
                                        << "AAAAAA EEEE IIII OOOOO UUUU NCY";
    QTest::newRow("others kept") << "€ ½ ¿qué? ß ø æ ª º 日本"
                                 << "€ ½ ¿QUE? ß Ø Æ ª º 日本";
    // Sixty characters, the length of DESCRIPCION, map one-to-one to N, so the result keeps the
    // input's length.
    QTest::newRow("full length") << QString(60, QChar(0xF1)) << QString(60, u'N');
    QTest::newRow("empty") << ""
                           << "";
}

void TestData::searchText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    TestDatabase t;
    // The text is cast to VARCHAR(62) before TEXTO_BUSQUEDA. RDB$DATABASE supplies the single row
    // to select from.
    QCOMPARE(scalar(t.dm.DB, "SELECT TEXTO_BUSQUEDA(CAST(:t AS VARCHAR(62))) FROM RDB$DATABASE",
                    {{":t", text}})
                 .toString(),
             expected);
}

void TestData::scriptSplitting()
{
    // The script holds a comment line, a plain statement, and a trigger between SET TERM lines
    // whose body has its own semicolon, followed by an insert.
    const QStringList s = Tdm::splitScript(
        "-- comment\nCREATE TABLE T (A INTEGER);\n\nSET TERM ^ ;\nCREATE TRIGGER X FOR T "
        "AS\nBEGIN\n"
        "  NEW.A = 1;\nEND^\nSET TERM ; ^\nINSERT INTO T VALUES (1);\n");
    // The comment and both SET TERM lines yield no statement, which leaves three.
    QCOMPARE(s.size(), 3);
    QCOMPARE(s[0], QString("CREATE TABLE T (A INTEGER)"));
    // The trigger's inner semicolon stays. Its ^ terminator is cut off, as are the other
    // statements' semicolons.
    QVERIFY(s[1].startsWith("CREATE TRIGGER X") && s[1].contains("NEW.A = 1;")
            && s[1].endsWith("END"));
    QCOMPARE(s[2], QString("INSERT INTO T VALUES (1)"));
}

void TestData::quickReadsAreExactAndSeeEveryCommit()
{
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    testdb::addArticle(db, {5, "A1", "ÑANDÚ", 12.5, 10.5, 1, {}, 1.234});
    ReadingConnection reading(db);
    const QString select(
        "SELECT ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, CANTIDAD_C, CANTIDAD_V, ID_RUBRO "
        "FROM ARTICULOS WHERE CODIGO = ?");
    // Numeric columns come back as text at their declared scale (12.5 as "12.50"). The unset
    // CANTIDAD_C comes back as a null QVariant, and integer columns as numbers.
    QCOMPARE(reading.firstRow(select, {"A1"}),
             (QVariantList{5, "A1", "ÑANDÚ", "12.50", "10.50", QVariant(), "1.234", 1}));
    // A query that matches no row gives std::nullopt, not an empty list.
    QCOMPARE(reading.firstRow(select, {"A2"}), std::nullopt);

    // Commits of other connections show at the next read, without a new transaction.
    run(db, "UPDATE ARTICULOS SET PRECIO_VTA = -0.05 WHERE ID = 5");
    testdb::addArticle(db, {6, "A2", "X", 0.01, 21, 1, {}, {}});
    QCOMPARE(reading.firstRow(select, {"A1"})->at(3), QVariant("-0.05"));
    QCOMPARE(reading.firstRow(select, {"A2"})->at(3), QVariant("0.01"));

    // A failure says so and leaves the next read working.
    QVERIFY_THROWS_EXCEPTION(DbError, reading.firstRow(select, {}));
    QVERIFY_THROWS_EXCEPTION(DbError, reading.firstRow("SELECT NADA FROM ARTICULOS", {}));
    QCOMPARE(reading.firstRow(select, {"A2"})->at(0), QVariant(6));

    // Another register changing the table's columns, as a later version's upgrade would, does
    // not wait for the open reading transaction, and the kept statement reads on.
    run(db, "ALTER TABLE ARTICULOS ADD PRUEBA INTEGER");
    run(db, "ALTER TABLE ARTICULOS ALTER COLUMN CODIGO TYPE CHAR(20)");
    QCOMPARE(reading.firstRow(select, {"A2"})->at(0), QVariant(6));

    // Reads follow the connection to another database.
    t.dm.switchTo(TestDatabase::settingsFor(TestDatabase::freshFile()));
    // After switchTo points t.dm at a fresh database, the same ReadingConnection reads there and
    // no longer finds A1.
    QCOMPARE(reading.firstRow(select, {"A1"}), std::nullopt);
}

void TestData::decimalParse_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("shown"); // empty: refused
    QTest::newRow("plain") << "C"
                           << "12.5" << 1250LL << "12.50";
    QTest::newRow("whole") << "C"
                           << "1500" << 150000LL << "1500.00";
    // A negative amount keeps its sign in both the cents and the text.
    QTest::newRow("negative") << "C"
                              << "-0.05" << -5LL << "-0.05";
    QTest::newRow("large exact") << "C"
                                 << "123456.78" << 12345678LL << "123456.78";
    // In es_AR the comma is the decimal separator, and toString writes it back that way.
    QTest::newRow("comma locale") << "es_AR"
                                  << "1234,56" << 123456LL << "1234,56";
    // A point typed in a comma locale is still read as the decimal separator, and it is shown with
    // a comma.
    QTest::newRow("point in comma locale") << "es_AR"
                                           << "12.50" << 1250LL << "12,50";
    // Thousands grouping is refused rather than read.
    QTest::newRow("grouping refused") << "es_AR"
                                      << "1.234,56" << 0LL << "";
    // A third decimal is refused, so "1.234" is not rounded to 1.23.
    QTest::newRow("three decimals refused") << "C"
                                            << "1.234" << 0LL << "";
    QTest::newRow("letters refused") << "C"
                                     << "12a" << 0LL << "";
    QTest::newRow("empty refused") << "C"
                                   << "" << 0LL << "";
    QTest::newRow("lone sign refused") << "C"
                                       << "-" << 0LL << "";
}

void TestData::decimalParse()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(qint64, cents);
    QFETCH(QString, shown);
    const QLocale l(locale);
    const auto m = Money::parse(text, l);
    // A refused text yields no value, and shown is empty in exactly those rows.
    QCOMPARE(m.has_value(), !shown.isEmpty());
    if (m) {
        QCOMPARE(m->units(), cents);
        QCOMPARE(m->toString(l), shown);
    }
}

void TestData::rounding_data()
{
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<qint64>("vat");
    // Amounts are in cents and rates in hundredths of a percent, 2100 being 21 %. The rows match
    // amount x rate / (10000 + rate) rounded half away from zero. For example, 1000 x 2100 / 12100
    // = 173.55, which gives 174 cents.
    QTest::newRow("121.00 at 21") << 12100LL << 2100LL << 2100LL;
    QTest::newRow("half up") << 1LL << 10000LL << 1LL;           // 0.005 at 100 %
    // -3 x 10000 / 20000 = -1.5, which rounds away from zero to -2.
    QTest::newRow("negative half") << -3LL << 10000LL << -2LL;   // -0.015 at 100 %
    // 250 x 2100 / 12100 = 43.39, which stays at 43.
    QTest::newRow("just below half") << 250LL << 2100LL << 43LL; // 0.4338
    QTest::newRow("above half") << 1000LL << 2100LL << 174LL;    // 1.7355
    QTest::newRow("negative") << -1000LL << 2100LL << -174LL;
    QTest::newRow("rate 10.5") << 9999LL << 1050LL << 950LL; // 9.5013
    QTest::newRow("no VAT") << 9999LL << 0LL << 0LL;
    QTest::newRow("large") << 999999999LL << 2100LL << 173553719LL; // 1735537.188
    // The product overflows 64 bits; the VAT never exceeds the amount, so it always fits.
    const qint64 largest = std::numeric_limits<qint64>::max();
    QTest::newRow("largest amount") << largest << 2100LL << 1600750518792977619LL;
    QTest::newRow("largest negative amount") << -largest << 2100LL << -1600750518792977619LL;
    // At the largest rate the VAT comes to the whole amount, 12100.
    QTest::newRow("largest rate") << 12100LL << largest << 12100LL;
    // A rate at or below zero gives no VAT at all, down to the lowest qint64.
    QTest::newRow("negative rate: none") << 12100LL << -2100LL << 0LL;
    QTest::newRow("rate of -100 %: none") << 12100LL << -10000LL << 0LL;
    QTest::newRow("lowest rate: none") << 12100LL << std::numeric_limits<qint64>::min() << 0LL;
}

void TestData::rounding()
{
    QFETCH(qint64, amount);
    QFETCH(qint64, rate);
    QFETCH(qint64, vat);
    QCOMPARE(money::vatContained(Money::fromUnits(amount), Rate::fromUnits(rate)).units(), vat);
}

void TestData::lineAmountThatDoesNotFitIsRefused_data()
{
    // Price in cents x quantity in thousandths; the line's amount in cents, -1 for none (refused).
    QTest::addColumn<qint64>("price");
    QTest::addColumn<qint64>("quantity");
    QTest::addColumn<qint64>("amount");
    const qint64 largest = std::numeric_limits<qint64>::max();
    const qint64 lowest = std::numeric_limits<qint64>::min();
    // 999999999 x 99999999 = 99999998900000001. Divided by 1000 that is 99999998900000.001, which
    // rounds to 99999998900000.
    QTest::newRow("largest storable line") << 999999999LL << 99999999LL << 99999998900000LL;
    QTest::newRow("largest storable return") << 999999999LL << -99999999LL << -99999998900000LL;
    // 3 x -1500 / 1000 = -4.5, which rounds away from zero to -5.
    QTest::newRow("half away from zero") << 3LL << -1500LL << -5LL;
    QTest::newRow("product beyond 64 bits, amount within")
        << 4611686018427387904LL << 1500LL << 6917529027641081856LL;
    // Exactly one unit returns the price itself, even at the largest qint64.
    QTest::newRow("largest price, one unit") << largest << 1000LL << largest;
    // One thousandth over a unit takes the largest price past qint64, so no amount is returned.
    QTest::newRow("largest price, a little more") << largest << 1001LL << -1LL;
    QTest::newRow("largest price and quantity") << largest << largest << -1LL;
    QTest::newRow("largest price, lowest quantity") << largest << lowest << -1LL;
    QTest::newRow("lowest price, lowest quantity") << lowest << lowest << -1LL;
    QTest::newRow("lowest price, one unit: its magnitude does not fit") << lowest << 1000LL << -1LL;
    // 999999999999 units at 9999999.99 each is far beyond qint64, so the line is refused.
    QTest::newRow("a typed quantity times a large price")
        << 999999999LL << 999999999999000LL << -1LL;
}

void TestData::lineAmountThatDoesNotFitIsRefused()
{
    QFETCH(qint64, price);
    QFETCH(qint64, quantity);
    QFETCH(qint64, amount);
    const auto line = money::lineAmount(Money::fromUnits(price), Quantity::fromUnits(quantity));
    QCOMPARE(line.has_value(), amount != -1);
    if (line)
        QCOMPARE(line->units(), amount);
}

void TestData::iniKeysFoundWhateverTheirCase()
{
    const QString path = TestDatabase::scratchFolder() + "/case.ini";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file uses CRLF line ends, and its section and key names are spelled in a different case
    // from the lookups below.
    f.write("\xEF\xBB\xBF[Database]\r\nDatabase=localhost:/x.gdb\r\n\r\n"
            "[CONFIG]\r\neiva.text=10\r\nEBALPESO.TEXT=21\r\n");
    f.close();
    IniFile ini(path);
    QVERIFY(ini.load());
    // Lookups ignore the case of both the section and the key.
    QCOMPARE(ini.value("database", "DATABASE"), QString("localhost:/x.gdb"));
    QCOMPARE(ini.value("Config", "EIva.Text"), QString("10"));
    QCOMPARE(ini.value("Config", "EBALpeso.Text"), QString("21"));
    // A key already there is written back under its own spelling, not added a second time.
    ini.setValue("Config", "EIva.Text", "21");
    QVERIFY(ini.save());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The rewritten key keeps the file's lower-case spelling, and no second spelling is added.
    QVERIFY2(text.contains("eiva.text=21"), qPrintable(text));
    QVERIFY2(!text.contains("EIva.Text"), qPrintable(text));
    QCOMPARE(DatabaseSettings::fromIni(ini).database, QString("localhost:/x.gdb"));
    // A database given as localhost:/x.gdb is not read as embedded.
    QVERIFY(!DatabaseSettings::fromIni(ini).isEmbedded());
}

void TestData::iniInlineCommentsAndQuotes_data()
{
    QTest::addColumn<QByteArray>("line"); // as the file holds it
    QTest::addColumn<QString>("value");   // as the program reads it
    QTest::newRow("plain") << QByteArray("K=Ticket") << "Ticket";
    // An inline comment needs blanks or a tab before its semicolon. Without them, as in ab;cd, the
    // semicolon belongs to the value.
    QTest::newRow("comment after blanks") << QByteArray("K=1   ; 0 print dialog, 1 ESC/POS") << "1";
    QTest::newRow("comment after a tab") << QByteArray("K=80\t; 58 or 80") << "80";
    QTest::newRow("';' of the value's own") << QByteArray("K=ab;cd") << "ab;cd";
    // Inside quotes a semicolon is text. The comment after the closing quote is still dropped.
    QTest::newRow("quoted, comment sign inside")
        << QByteArray("K=\"ab ;cd\"  ; la clave") << "ab ;cd";
    QTest::newRow("quoted, blanks at the ends") << QByteArray("K=\" x \"") << " x ";
    // Only the outer quotes are stripped, so the inner quote stays.
    QTest::newRow("quoted, quote inside") << QByteArray("K=\"a\"b\"") << "a\"b";
    // A lone opening quote is not taken as quoting and is kept in the value.
    QTest::newRow("one quote only") << QByteArray("K=\"abc") << "\"abc";
}

// A value is read as the README's examples write it, and any value written is read back whole.
void TestData::iniInlineCommentsAndQuotes()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, value);
    const QString path = TestDatabase::scratchFolder() + "/comentarios.ini";
    fixtures::writeText(path, "[S]\n" + line + "\n");
    IniFile ini(path);
    QVERIFY(ini.load());
    QCOMPARE(ini.value("S", "K"), value);

    // Writing the value back and loading the file again must return the same value, with its
    // blanks, quotes and semicolons.
    QVERIFY(ini.setValue("S", "K", value));
    QVERIFY(ini.save());
    IniFile again(path);
    QVERIFY(again.load());
    QCOMPARE(again.value("S", "K"), value);
}

void TestData::iniWithNulByteIsRefusedAndKept_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    const QString text = QStringLiteral(
                             "[Database]\nUser=SY%1SDBA\nDatabase=localhost:/srv/DATOS.GDB\n"
                             "[Login]\nUsuario=CAJA\n")
                             .arg(QChar(0));
    QTest::newRow("utf-8") << text.toUtf8() << 2;
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("utf-16 with its mark") << QByteArray(utf16(text)) << 2;
    QTest::newRow("last line") << QByteArrayLiteral("[Login]\r\nUsuario=CAJA\r\n\0") << 3;
}

// The parser would stop at the NUL and the rest of the file (the server's database, the login)
// would be lost to the program, and to the file at the next save: the file is refused, in Spanish,
// and never written over.
void TestData::iniWithNulByteIsRefusedAndKept()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    const QString path = TestDatabase::scratchFolder() + "/nulo.ini";
    fixtures::writeText(path, bytes);
    IniFile ini(path);
    QString error;
    QVERIFY(!ini.load(&error));
    QVERIFY2(error.startsWith(QStringLiteral("tiene un carácter nulo en la línea %1: el archivo "
                                             "está dañado")
                                  .arg(line)),
             qPrintable(error));
    // A refused load leaves nothing loaded, not even the keys before the NUL.
    QVERIFY(!ini.isLoaded());
    QVERIFY(!ini.contains("Database", "User"));
    // setValue still succeeds in memory, but saving it is refused.
    QVERIFY(ini.setValue("Config", "Eiva.Text", "21"));
    QVERIFY(!ini.save(&error));
    QVERIFY2(error.contains("no se guarda encima"), qPrintable(error));
    Options options(ini);
    // Options::save passes on the same refusal, naming the NUL character.
    QVERIFY(!options.save(&error));
    QVERIFY2(error.contains("carácter nulo"), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file's bytes are unchanged after both refused saves.
    QCOMPARE(f.readAll(), bytes);
}

void TestData::ticketPrinterSettingsAsTheReadmeWritesThem()
{
    const QString path = TestDatabase::scratchFolder() + "/impresora.ini";
    fixtures::writeText(
        path, "[ImpresoraTickets]\n"
              "Modo=1                ; 0 print dialog, 1 ESC/POS\n"
              "Destino=Ticket        ; CUPS queue, or host:port; empty: the default queue\n"
              "Papel=58              ; 58 or 80\n"
              "PaginaCodigos=CP850   ; CP858 CP850 CP437 WPC1252\n"
              "Cajon=1               ; 1: the printer opens a cash drawer\n");
    IniFile ini(path);
    QVERIFY(ini.load());
    const TicketPrinterSettings s = TicketPrinterSettings::read(ini);
    // Modo 1 reads as EscPosDirecta, and each value ends at its trailing comment and the blanks
    // before it.
    QCOMPARE(s.modo, TicketPrinterSettings::EscPosDirecta);
    QCOMPARE(s.destino, QString("Ticket"));
    QCOMPARE(s.papelMm, 58);
    QCOMPARE(s.paginaCodigos, QString("CP850"));
    QVERIFY(s.cajon);
}

void TestData::login_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<int>("userId"); // 0: refused
    QTest::newRow("initial user") << "ADM"
                                  << "958" << 1;
    QTest::newRow("wrong password") << "ADM"
                                    << "959" << 0;
    QTest::newRow("case of the password counts") << "VEN"
                                                 << "Clave" << 0;
    QTest::newRow("seller") << "VEN"
                            << "clave" << 2;
    QTest::newRow("unknown name, empty password") << "NADIE"
                                                  << "" << 0;
    QTest::newRow("unknown name, any password") << "NADIE"
                                                << "958" << 0;
    QTest::newRow("empty name and password") << ""
                                             << "" << 0;
    // A name is matched exactly as typed: ANA does not find the stored ana, and a trailing blank
    // after ADM is not trimmed.
    QTest::newRow("lower-case stored name") << "ANA"
                                            << "x" << 0;
    // Of the two DOBLE rows only the first, id 3, has its password checked, so the second row's
    // password is refused.
    QTest::newRow("same name twice: first row decides") << "DOBLE"
                                                        << "uno" << 3;
    QTest::newRow("same name twice: second row ignored") << "DOBLE"
                                                         << "dos" << 0;
    QTest::newRow("name not trimmed") << "ADM "
                                      << "958" << 0;
}

void TestData::login()
{
    QFETCH(QString, nombre);
    QFETCH(QString, clave);
    QFETCH(int, userId);
    TestDatabase t;
    // Users 2 to 5 are added alongside the seeded administrator.
    for (const testdb::User &u : {testdb::User{2, "VEN", "VENDEDOR", "clave"},
                                  {3, "DOBLE", "VENDEDOR", "uno"},
                                  {4, "DOBLE", "VENDEDOR", "dos"},
                                  {5, "ana", "VENDEDOR", "x"}})
        addUser(t.dm.DB, u);
    const auto u = login::check(t.dm.DB, nombre, clave);
    QCOMPARE(u ? u->id : 0, userId);
    // ADM is an administrator. VEN, a VENDEDOR, is not.
    if (u && userId == 1)
        QVERIFY(u->esAdministrador());
    if (u && userId == 2)
        QVERIFY(!u->esAdministrador());
}

void TestData::clearPasswordIsHashedAfterLogin()
{
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    run(db,
        "INSERT INTO USUARIOS (ID, NOMBRE, TIPO, CLAVE) VALUES (7, 'VIEJO', 'VENDEDOR', 'abc')");
    // A wrong password leaves the clear-text CLAVE exactly as it was.
    QVERIFY(!login::check(db, "VIEJO", "abd"));
    QCOMPARE(scalar(db, "SELECT CLAVE FROM USUARIOS WHERE ID = 7").toString(), QString("abc"));
    QCOMPARE(login::check(db, "VIEJO", "abc")->id, 7);
    const QString stored = scalar(db, "SELECT CLAVE FROM USUARIOS WHERE ID = 7").toString();
    // A right password replaces the clear text with a hash, and the same password still logs in
    // afterwards.
    QVERIFY(passwords::isHash(stored));
    QVERIFY(login::check(db, "VIEJO", "abc"));
    // Typing the stored hash as the password is refused.
    QVERIFY(!login::check(db, "VIEJO", stored));
}

void TestData::unknownNameTakesAsLongAsWrongPassword()
{
    TestDatabase t;
    const auto median = [&](const QString &nombre) {
        QList<qint64> times;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer timer;
            timer.start();
            if (login::check(t.dm.DB, nombre, "no-es-la-clave"))
                return qint64(-1);
            times << timer.nsecsElapsed();
        }
        std::sort(times.begin(), times.end());
        // Five timings are sorted and the third, the median, is returned, so one slow run does not
        // decide.
        return times.at(2);
    };
    login::check(t.dm.DB, "NADIE", "x"); // the dummy hash is made once
    const qint64 wrong = median("ADM");
    const qint64 unknown = median("NADIE");
    qInfo("wrong password %.1f ms, unknown name %.1f ms", wrong / 1e6, unknown / 1e6);
    // Without the dummy check an unknown name was refused a hundred times faster.
    QVERIFY2(unknown * 2 > wrong,
             qPrintable(QString::number(unknown) + " vs " + QString::number(wrong)));
}

void TestData::newPasswordRules_data()
{
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("repeticion");
    QTest::addColumn<QString>("problem");
    QTest::newRow("empty") << ""
                           << ""
                           << "Ingrese la clave nueva.";
    QTest::newRow("repetition differs") << "Caja7"
                                        << "caja7"
                                        << "La clave y su repetición no coinciden.";
    QTest::newRow("the well-known one") << "958"
                                        << "958"
                                        << "La clave 958 la conocen todos: elija otra.";
    QTest::newRow("good") << "Caja7"
                          << "Caja7"
                          << "";
}

void TestData::newPasswordRules()
{
    QFETCH(QString, clave);
    QFETCH(QString, repeticion);
    QFETCH(QString, problem);
    // An empty problem text means the new password is accepted.
    QCOMPARE(login::checkNewPassword(clave, repeticion), problem);
}

QTEST_GUILESS_MAIN(TestData)
#include "test_data.moc"
