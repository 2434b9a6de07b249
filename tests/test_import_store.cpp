/*
 * Tests how ArticleImport stores a list into ARTICULOS: all or nothing when logging is off, row by
 * row with a log when it is on, adding or updating by code, stopping on cancel, and colliding with
 * codes stored by another connection or repeated inside the list. Each case writes a scratch CSV,
 * builds ImportSettings through settings() with a field-to-column mapping, runs the import on a
 * fresh TestDatabase and compares the ImportResult counts and messages with the rows left in the
 * table. Several cases set filaInicial to 1 because their CSV has no header row.
 */
#include "AppPaths.h"
#include "ArticleImport.h"
#include "ImportCases.h"
#include "ImportReader.h"
#include "Sql.h"
#include "TestDatabase.h"
#include "TestTables.h"

#include <QtTest>

using importcases::articles;
using importcases::readAll;
using importcases::scratch;
using importcases::settings;
using testdb::run;
using testdb::scalar;

namespace {

// Row 1 is the header and is not imported; row 2 is good, row 3 has a text price, row 4 repeats
// code 1, row 5 has a 16-character code and row 6 a 70-character description. Rows 2 and 6 are
// stored and rows 3 to 5 refused: 2 added, 3 rejected.
const QByteArray kMixed = "CODIGO;DESCRIPCION;PRECIO\n"
                          "1;LECHE;10\n"
                          "2;PAN;doce\n"
                          "1;OTRA LECHE;5\n"
                          "1234567890123456;LARGO;1\n"
                          "3;"
                          + QByteArray(70, 'D') + ";2\n";

// Maps CSV columns 1 to 3 to code, description and sale price; only the logging flag differs
// between the two cases that use it.
ImportSettings mixedSettings(bool logging)
{
    ImportSettings s = settings(ImportReader::Kind::Csv,
                                {{"CODIGO", "1"}, {"DESCRIPCION", "2"}, {"PRECIO_VTA", "3"}});
    s.registrarErrores = logging;
    return s;
}

} // namespace

// How an import stores: all or nothing, or row by row with a log; by code; beside another register.
class TestImportStore : public QObject
{
    Q_OBJECT

private slots:
    void loggingOnSkipsAndLogs();
    void loggingOffStopsAtTheFirstBadRow();
    void updateByCode();
    void cancelStoresNothing();
    void codeStoredMeanwhileByAnotherRegister_data();
    void codeStoredMeanwhileByAnotherRegister();
    void repeatedCode_data();
    void repeatedCode();
    void everyFieldUpdated();
};

void TestImportStore::loggingOnSkipsAndLogs()
{
    TestDatabase t;
    fixtures::writeText(scratch("mixta.csv"), kMixed);
    // Logging on: good rows are stored even though others are refused, and the result names the
    // log file.
    const ImportResult r = ArticleImport(t.dm.DB, mixedSettings(true)).run(scratch("mixta.csv"));
    QVERIFY2(r.stored, qPrintable(r.error));
    QCOMPARE(r.summary(), QString("2 artículos agregados, 0 actualizados, 3 filas rechazadas"));
    QCOMPARE(r.logPath, AppPaths::filePath("error.log"));
    // Row 6's description is stored cut to 60 characters and logged, yet still counts as added;
    // the unmapped fields show the values a new article gets.
    QCOMPARE(articles(t.dm.DB),
             QStringList({"1|LECHE|10.00|VARIOS|21.00|1.000|0",
                          "3|" + QString(60, 'D') + "|2.00|VARIOS|21.00|1.000|0"}));
    const QString log = QString::fromUtf8(readAll(r.logPath));
    for (const char *line :
         {"Fila 3, columna PRECIO_VTA: «doce» no es un número con dos decimales como máximo",
          "Fila 4, ya existe un artículo con el código «1»",
          "Fila 5, columna CODIGO: El código «1234567890123456» tiene más de 15 caracteres\n",
          "Fila 6, columna DESCRIPCION: descripción cortada a 60 caracteres",
          "2 artículos agregados, 0 actualizados, 3 filas rechazadas"})
        QVERIFY2(log.contains(QString::fromUtf8(line)), qPrintable(log));
}

void TestImportStore::loggingOffStopsAtTheFirstBadRow()
{
    TestDatabase t;
    fixtures::writeText(scratch("mixta.csv"), kMixed);
    // The same list with logging off: row 2 was valid, but the refusal of row 3 leaves the table
    // empty and the imported count at zero.
    const ImportResult r = ArticleImport(t.dm.DB, mixedSettings(false)).run(scratch("mixta.csv"));
    QVERIFY(!r.stored);
    QCOMPARE(
        r.error,
        QString("Fila 3, columna PRECIO_VTA: «doce» no es un número con dos decimales como máximo. "
                "No se importó nada."));
    QCOMPARE(r.imported, 0);
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM ARTICULOS").toInt(), 0);
}

void TestImportStore::updateByCode()
{
    TestDatabase t;
    // An existing article with code 1 and non-default tax, quantity and extra code, to show an
    // update leaves unmapped fields alone.
    run(t.dm.DB, "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, CANTIDAD_C, "
                 "ID_RUBRO, COD_EXTRA) "
                 "VALUES (0, '1', 'LECHE', 10, 10.5, 40, 1, 'X')");
    // No header row, hence filaInicial 1; 11,50 is read with a decimal comma as 11.50.
    fixtures::writeText(scratch("nuevos.csv"), "1;11,50\n2;3\n");
    ImportSettings s = settings(ImportReader::Kind::Csv, {{"CODIGO", "1"}, {"PRECIO_VTA", "2"}});
    s.filaInicial = 1;
    s.actualizar = true;
    const ImportResult r = ArticleImport(t.dm.DB, s).run(scratch("nuevos.csv"));
    QVERIFY2(r.stored, qPrintable(r.error));
    // Code 1 exists and is updated; code 2 is new and added with an empty description, since none
    // is mapped.
    QCOMPARE(r.summary(), QString("1 artículo agregado, 1 actualizado, 0 filas rechazadas"));
    // Only the mapped fields of the existing article change.
    QCOMPARE(articles(t.dm.DB),
             QStringList({"1|LECHE|11.50|VARIOS|10.50|40.000|X", "2||3.00|VARIOS|21.00|1.000|0"}));
}

void TestImportStore::cancelStoresNothing()
{
    TestDatabase t;
    QByteArray csv;
    // 1000 rows, enough for the callback to be called with 600 before the end.
    for (int i = 1; i <= 1000; ++i)
        csv += QByteArray::number(i) + ";ART " + QByteArray::number(i) + ";1\n";
    fixtures::writeText(scratch("larga.csv"), csv);
    ImportSettings s = settings(ImportReader::Kind::Csv,
                                {{"CODIGO", "1"}, {"DESCRIPCION", "2"}, {"PRECIO_VTA", "3"}});
    s.filaInicial = 1;
    qint64 seen = 0;
    // The callback gets the count of rows read so far and returns whether to go on; returning
    // false at 600 cancels.
    const ImportResult r = ArticleImport(t.dm.DB, s).run(scratch("larga.csv"), [&](qint64 rows) {
        seen = rows;
        return rows < 600;
    });
    QVERIFY(r.cancelled);
    QVERIFY(!r.stored);
    // seen stays at 600, so the callback is not called again after it asks to stop.
    QCOMPARE(seen, 600);
    QCOMPARE(r.error, QString("Importación cancelada: no se guardó nada."));
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM ARTICULOS").toInt(), 0);
}

void TestImportStore::codeStoredMeanwhileByAnotherRegister_data()
{
    // Adds a bool column logging with one row for each value.
    bothWays("logging", "logging off: the import stops", "logging on: the row is skipped");
}

// Another register stores a code of the list while the import runs, after the import began (so
// the import does not see it when it looks): the database refuses the second one.
void TestImportStore::codeStoredMeanwhileByAnotherRegister()
{
    QFETCH(bool, logging);
    TestDatabase t;
    QByteArray csv;
    for (int i = 1; i <= 300; ++i)
        csv += QStringLiteral("C%1;ARTICULO %1;1,50\n").arg(i).toUtf8();
    fixtures::writeText(scratch("carrera.csv"), csv);
    ImportSettings s = settings(ImportReader::Kind::Csv,
                                {{"CODIGO", "1"}, {"DESCRIPCION", "2"}, {"PRECIO_VTA", "3"}});
    s.filaInicial = 1;
    s.registrarErrores = logging;
    // A second connection plays the other register; its INSERT at row 200 is committed while the
    // import runs, before the import reaches row 250.
    Tdm other(QStringLiteral("otro"));
    other.open(TestDatabase::settingsFor(t.path));
    const ImportResult r = ArticleImport(t.dm.DB, s).run(scratch("carrera.csv"), [&](qint64 row) {
        if (row == 200)
            run(other.DB, "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA) VALUES (0, "
                          "'C250', 'OTRO', 2)");
        return true;
    });
    const QString why = "Fila 250, ya existe un artículo con el código «C250»";
    if (logging) {
        QVERIFY2(r.stored, qPrintable(r.error));
        // Logging on: 300 rows minus the one refused give 299 added; with the other register's
        // article the table holds 300.
        QCOMPARE(r.summary(), QString("299 artículos agregados, 0 actualizados, 1 fila rechazada"));
        QVERIFY(QString::fromUtf8(readAll(r.logPath)).contains(why));
    } else {
        QCOMPARE(r.error, why + ". No se importó nada.");
    }
    // Logging off leaves only the other register's article, and in both cases C250 keeps its
    // description OTRO.
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM ARTICULOS").toInt(), logging ? 300 : 1);
    QCOMPARE(scalar(t.dm.DB, "SELECT DESCRIPCION FROM ARTICULOS WHERE CODIGO = 'C250'").toString(),
             QString("OTRO"));
}

void TestImportStore::repeatedCode_data()
{
    QTest::addColumn<QByteArray>("row"); // put into a list of 150 new codes, A1 to A150
    QTest::addColumn<int>("at");         // its row number in the list
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("logging");
    QTest::addColumn<QString>("why");     // the row's refusal; empty: it updates an article
    QTest::addColumn<QString>("article"); // that code's article after the import, when stored
    // The article inserted with code 7 before each case, as the article list shows it.
    const QString stored = "7|GUARDADO|5.00|VARIOS|21.00|1.000|0";
    const QString taken7 = "ya existe un artículo con el código «7»";
    // One scenario: the row placed at position at, whether updating, the refusal text (empty when
    // the row updates) and the article expected for its code.
    struct Case
    {
        const char *name;
        QByteArray row;
        int at;
        bool update;
        QString why;
        QString article;
    };
    // Rows are written many at a time: a repeat among the rows of one write, a repeat of a row
    // written before, a code stored before the import in the middle of a write and as the last
    // row alone.
    const QList<Case> cases{
        {"repeat close by", "A2;OTRA;1", 10, false, "ya existe un artículo con el código «A2»",
         "A2|ART 2|2.50|VARIOS|21.00|1.000|0"},
        {"repeat far after", "A3;OTRA;1", 140, false, "ya existe un artículo con el código «A3»",
         "A3|ART 3|3.50|VARIOS|21.00|1.000|0"},
        {"stored code", "7;OTRA;1", 100, false, taken7, stored},
        {"stored code, last row", "7;OTRA;1", 151, false, taken7, stored},
        // Without a price a stored code is still named as taken; a new one lacks its price.
        {"stored code, no price", "7;OTRA;", 20, false, taken7, stored},
        {"new code, no price", "N1;OTRA;", 20, false, "columna PRECIO_VTA: falta el precio", ""},
        // Updating, a repeat updates the article its first row added.
        {"update, repeat", "A2;;9", 10, true, "", "A2|ART 2|9.00|VARIOS|21.00|1.000|0"},
        {"update, stored code", "7;NUEVO;", 100, true, "", "7|NUEVO|5.00|VARIOS|21.00|1.000|0"},
    };
    for (const Case &c : cases) {
        for (const bool logging : {false, true}) {
            // An update is no refusal: logging changes nothing.
            if (c.why.isEmpty() && !logging)
                continue;
            QTest::addRow("%s, logging %s", c.name, logging ? "on" : "off")
                << c.row << c.at << c.update << logging << c.why << c.article;
        }
    }
}

// A repeated code is refused by the database as the rows are written, never looked up before:
// the same reason as a lookup gave, the row alone skipped when logging, nothing stored when not.
void TestImportStore::repeatedCode()
{
    QFETCH(QByteArray, row);
    QFETCH(int, at);
    QFETCH(bool, update);
    QFETCH(bool, logging);
    QFETCH(QString, why);
    QFETCH(QString, article);
    TestDatabase t;
    // Code 7 is stored before the import, for the cases whose row uses that code.
    run(t.dm.DB,
        "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, CANTIDAD_C, "
        "CANTIDAD_V, ID_RUBRO, COD_EXTRA) VALUES (0, '7', 'GUARDADO', 5, 21, 1, 0, 1, '0')");
    const QStringList before = articles(t.dm.DB);
    QByteArray csv;
    // i counts only the generated rows, so they stay A1 to A150 wherever the case row goes; with
    // at 10, rows 1 to 9 are A1 to A9, row 10 is the case row and row 11 is A10.
    for (int n = 1, i = 1; n <= 151; ++n)
        csv += n == at ? row + '\n' : QStringLiteral("A%1;ART %1;%1,50\n").arg(i++).toUtf8();
    fixtures::writeText(scratch("repetidos.csv"), csv);
    ImportSettings s = settings(ImportReader::Kind::Csv,
                                {{"CODIGO", "1"}, {"DESCRIPCION", "2"}, {"PRECIO_VTA", "3"}});
    s.filaInicial = 1;
    s.registrarErrores = logging;
    s.actualizar = update;
    const ImportResult r = ArticleImport(t.dm.DB, s).run(scratch("repetidos.csv"));
    // The refusal as the result and the log write it, for example Fila 10 followed by the reason
    // for code A2.
    const QString refusal = QStringLiteral("Fila %1, %2").arg(at).arg(why);
    if (!logging) {
        QCOMPARE(r.error, refusal + ". No se importó nada.");
        QCOMPARE(articles(t.dm.DB), before);
        return;
    }
    QVERIFY2(r.stored, qPrintable(r.error));
    // Every generated row is new, so added (imported minus updated) is always 150.
    QCOMPARE(r.imported - r.updated, 150);
    QCOMPARE(r.updated, why.isEmpty() ? 1 : 0);
    QCOMPARE(r.rejected, why.isEmpty() ? 0 : 1);
    if (!why.isEmpty())
        QVERIFY(QString::fromUtf8(readAll(r.logPath)).contains(refusal));
    const QString code = QString::fromUtf8(row).section(u';', 0, 0);
    const QStringList all = articles(t.dm.DB);
    // 150 generated articles plus the stored 7 make 151; a refused or updating row adds none.
    QCOMPARE(all.size(), 151);
    // The pattern is anchored at the start and needs a | after the code, so A2 does not also match
    // A20 to A29.
    QCOMPARE(all.filter(QRegularExpression('^' + code + "\\|")),
             article.isEmpty() ? QStringList() : QStringList{article});
}

// Every field mapped, updating: the longest rows a write takes, over several writes.
void TestImportStore::everyFieldUpdated()
{
    TestDatabase t;
    run(t.dm.DB,
        "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, CANTIDAD_C, "
        "CANTIDAD_V, ID_RUBRO, COD_EXTRA) VALUES (0, '7', 'GUARDADO', 5, 21, 1, 0, 1, '0')");
    QByteArray csv;
    // Row 150 uses code 7 and updates the stored article; the others get codes 1001 to 1200;
    // decimals use commas, for example %2,50 becomes 150.50 on row 150.
    for (int i = 1; i <= 200; ++i)
        csv += QStringLiteral("%1;X%2;ART %2;LACTEOS;1,25;%2,50;3;10,5;2,125;0,5\n")
                   .arg(i == 150 ? 7 : 1000 + i)
                   .arg(i)
                   .toUtf8();
    fixtures::writeText(scratch("completa.csv"), csv);
    const QStringList columns{"CODIGO",     "COD_EXTRA",  "DESCRIPCION",  "RUBRO",
                              "COSTO",      "PRECIO_VTA", "PRECIO_VTA_2", "IVA",
                              "CANTIDAD_C", "CANTIDAD_V"};
    QList<std::pair<QString, QString>> mapping;
    // Column numbers are 1-based and follow the order of the field names, so CODIGO is 1 and
    // CANTIDAD_V is 10.
    for (int c = 0; c < columns.size(); ++c)
        mapping.append({columns.at(c), QString::number(c + 1)});
    ImportSettings s = settings(ImportReader::Kind::Csv, mapping);
    s.filaInicial = 1;
    s.actualizar = true;
    const ImportResult r = ArticleImport(t.dm.DB, s).run(scratch("completa.csv"));
    QVERIFY2(r.stored, qPrintable(r.error));
    // 200 rows: 199 new codes and one update of code 7, none refused.
    QCOMPARE(r.summary(), QString("199 artículos agregados, 1 actualizado, 0 filas rechazadas"));
    const QString full =
        "SELECT TRIM(A.CODIGO), A.COD_EXTRA, A.DESCRIPCION, R.RUBRO, CAST(A.COSTO AS VARCHAR(20)), "
        "CAST(A.PRECIO_VTA AS VARCHAR(20)), CAST(A.PRECIO_VTA_2 AS VARCHAR(20)), "
        "CAST(A.IVA AS VARCHAR(20)), CAST(A.CANTIDAD_C AS VARCHAR(20)), "
        "CAST(A.CANTIDAD_V AS VARCHAR(20)) FROM ARTICULOS A JOIN RUBRO R ON R.ID = A.ID_RUBRO "
        "WHERE A.CODIGO IN ";
    // Ordering by ID puts the article stored before the import first; all mapped fields of 7 now
    // hold row 150's values, with the category LACTEOS found by its name.
    QCOMPARE(testdb::rows(t.dm.DB, full + "('7', '1001', '1200') ORDER BY A.ID"),
             QStringList({"7|X150|ART 150|LACTEOS|1.25|150.50|3.00|10.50|2.125|0.500",
                          "1001|X1|ART 1|LACTEOS|1.25|1.50|3.00|10.50|2.125|0.500",
                          "1200|X200|ART 200|LACTEOS|1.25|200.50|3.00|10.50|2.125|0.500"}));
}

QTEST_MAIN(TestImportStore)
#include "test_import_store.moc"
