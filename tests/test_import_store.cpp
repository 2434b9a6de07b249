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

const QByteArray kMixed = "CODIGO;DESCRIPCION;PRECIO\n"
                          "1;LECHE;10\n"
                          "2;PAN;doce\n"
                          "1;OTRA LECHE;5\n"
                          "1234567890123456;LARGO;1\n"
                          "3;"
                          + QByteArray(70, 'D') + ";2\n";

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
};

void TestImportStore::loggingOnSkipsAndLogs()
{
    TestDatabase t;
    fixtures::writeText(scratch("mixta.csv"), kMixed);
    const ImportResult r = ArticleImport(t.dm.DB, mixedSettings(true)).run(scratch("mixta.csv"));
    QVERIFY2(r.stored, qPrintable(r.error));
    QCOMPARE(r.summary(), QString("2 artículos agregados, 0 actualizados, 3 filas rechazadas"));
    QCOMPARE(r.logPath, AppPaths::filePath("error.log"));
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
    run(t.dm.DB, "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, CANTIDAD_C, "
                 "ID_RUBRO, COD_EXTRA) "
                 "VALUES (0, '1', 'LECHE', 10, 10.5, 40, 1, 'X')");
    fixtures::writeText(scratch("nuevos.csv"), "1;11,50\n2;3\n");
    ImportSettings s = settings(ImportReader::Kind::Csv, {{"CODIGO", "1"}, {"PRECIO_VTA", "2"}});
    s.filaInicial = 1;
    s.actualizar = true;
    const ImportResult r = ArticleImport(t.dm.DB, s).run(scratch("nuevos.csv"));
    QVERIFY2(r.stored, qPrintable(r.error));
    QCOMPARE(r.summary(), QString("1 artículo agregado, 1 actualizado, 0 filas rechazadas"));
    // Only the mapped fields of the existing article change.
    QCOMPARE(articles(t.dm.DB),
             QStringList({"1|LECHE|11.50|VARIOS|10.50|40.000|X", "2||3.00|VARIOS|21.00|1.000|0"}));
}

void TestImportStore::cancelStoresNothing()
{
    TestDatabase t;
    QByteArray csv;
    for (int i = 1; i <= 1000; ++i)
        csv += QByteArray::number(i) + ";ART " + QByteArray::number(i) + ";1\n";
    fixtures::writeText(scratch("larga.csv"), csv);
    ImportSettings s = settings(ImportReader::Kind::Csv,
                                {{"CODIGO", "1"}, {"DESCRIPCION", "2"}, {"PRECIO_VTA", "3"}});
    s.filaInicial = 1;
    qint64 seen = 0;
    const ImportResult r = ArticleImport(t.dm.DB, s).run(scratch("larga.csv"), [&](qint64 rows) {
        seen = rows;
        return rows < 600;
    });
    QVERIFY(r.cancelled);
    QVERIFY(!r.stored);
    QCOMPARE(seen, 600);
    QCOMPARE(r.error, QString("Importación cancelada: no se guardó nada."));
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM ARTICULOS").toInt(), 0);
}

void TestImportStore::codeStoredMeanwhileByAnotherRegister_data()
{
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
        QCOMPARE(r.summary(), QString("299 artículos agregados, 0 actualizados, 1 fila rechazada"));
        QVERIFY(QString::fromUtf8(readAll(r.logPath)).contains(why));
    } else {
        QCOMPARE(r.error, why + ". No se importó nada.");
    }
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM ARTICULOS").toInt(), logging ? 300 : 1);
    QCOMPARE(scalar(t.dm.DB, "SELECT DESCRIPCION FROM ARTICULOS WHERE CODIGO = 'C250'").toString(),
             QString("OTRO"));
}

QTEST_MAIN(TestImportStore)
#include "test_import_store.moc"
