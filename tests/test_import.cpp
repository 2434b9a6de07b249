#include "AppPaths.h"
#include "ArticleImport.h"
#include "ImportCommand.h"
#include "ImportFixtures.h"
#include "ImportReader.h"
#include "ImportWizard.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QStringEncoder>
#include <QtTest>

#include <xlsxwriter.h>

using fixtures::Formula;
using fixtures::Rows;
using testdb::run;
using testdb::scalar;

namespace {

QString scratch(const QString &name)
{
    return TestDatabase::scratchFolder() + u'/' + name;
}

// The articles as one line each: code|description|price|category|VAT|bought|extra code.
QStringList articles(const QSqlDatabase &db)
{
    QStringList lines;
    sql::inTransaction(db, [&] {
        QSqlQuery q = sql::prepare(db, "SELECT TRIM(A.CODIGO), A.DESCRIPCION, CAST(A.PRECIO_VTA AS VARCHAR(20)), "
                                       "R.RUBRO, CAST(A.IVA AS VARCHAR(20)), CAST(A.CANTIDAD_C AS VARCHAR(20)), "
                                       "A.COD_EXTRA FROM ARTICULOS A LEFT JOIN RUBRO R ON R.ID = A.ID_RUBRO "
                                       "ORDER BY A.ID");
        sql::exec(q);
        while (q.next()) {
            QStringList parts;
            for (int c = 0; c < 7; ++c)
                parts << q.value(c).toString();
            lines << parts.join(u'|');
        }
    });
    return lines;
}

const QStringList kExpected{
    "7790001|LECHE ENTERA|12.50|LACTEOS|21.00|1.000|0",
    "ABC-1|Ñandú café \"especial\"|1000.00|VARIOS|21.00|1.000|0",
    "55|YERBA; 1 kg|0.99|LACTEOS|21.00|1.000|0",
};

Rows sheetRows()
{
    return {
        {"Código", "Descripción", "Precio", "Rubro"},
        {7790001.0, "LECHE ENTERA", 12.5, "LACTEOS"},
        {"ABC-1", "Ñandú café \"especial\"", QVariant::fromValue(Formula{"=999+1", 1000}), "VARIOS"},
        {"55", "YERBA; 1 kg", "0,99", "LACTEOS"},
    };
}

ImportSettings settings(ImportReader::Kind kind, QList<std::pair<QString, QString>> columns)
{
    ImportSettings s;
    s.tipo = kind;
    s.filaInicial = 2;
    s.columnas = std::move(columns);
    return s;
}

const QList<std::pair<QString, QString>> kLetters{
    {"CODIGO", "A"}, {"DESCRIPCION", "B"}, {"PRECIO_VTA", "C"}, {"RUBRO", "D"}};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestImport : public QObject
{
    Q_OBJECT

private slots:
    void eachKindImportsTheSameArticles_data();
    void eachKindImportsTheSameArticles();
    void accessProducts();
    void decimalSeparator_data();
    void decimalSeparator();
    void loggingOnSkipsAndLogs();
    void loggingOffStopsAtTheFirstBadRow();
    void updateByCode();
    void cancelStoresNothing();
    void codeStoredMeanwhileByAnotherRegister_data();
    void codeStoredMeanwhileByAnotherRegister();
    void xlsxWrittenAndReadInOneProgram();
    void settingsFileRoundTrip();
    void badInput_data();
    void badInput();
    void wizardSteps();
    void commandLine_data();
    void commandLine();
    void commandLineProgram();
};

void TestImport::eachKindImportsTheSameArticles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<ImportSettings>("s");
    const QString xlsx = scratch("lista.xlsx");
    fixtures::writeXlsx(xlsx, sheetRows());
    QTest::newRow("xlsx") << xlsx << settings(ImportReader::Kind::Xlsx, kLetters);
    // FreeXL gives no value for a formula cell: that case is among the bad input.
    Rows plain = sheetRows();
    plain[2][2] = 1000.0;
    fixtures::writeXlsx(scratch("plana.xlsx"), plain);
    fixtures::convertXlsx(scratch("plana.xlsx"), scratch("lista.xls"));
    QTest::newRow("xls") << scratch("lista.xls") << settings(ImportReader::Kind::Xls, kLetters);
    fixtures::convertXlsx(xlsx, scratch("lista.ods"));
    QTest::newRow("ods") << scratch("lista.ods") << settings(ImportReader::Kind::Ods, kLetters);

    Rows text = sheetRows();
    text[1][0] = "7790001";
    text[1][2] = "12,50";
    text[2][2] = "1000";
    fixtures::writeDocx(scratch("lista.docx"), {{{"otra tabla"}}, text});
    ImportSettings docx = settings(ImportReader::Kind::Docx, {{"CODIGO", "1"}, {"DESCRIPCION", "2"},
                                                              {"PRECIO_VTA", "Precio"}, {"RUBRO", "4"}});
    docx.hoja = "2";
    QTest::newRow("docx, second table") << scratch("lista.docx") << docx;

    const QByteArray csv = "Código;Descripción;Precio;Rubro\n"
                           "7790001;LECHE ENTERA;12,50;LACTEOS\n"
                           "ABC-1;\"Ñandú café \"\"especial\"\"\";1000;VARIOS\r\n"
                           "55;\"YERBA; 1 kg\";0,99;LACTEOS\n";
    fixtures::writeText(scratch("lista.csv"), csv);
    const QList<std::pair<QString, QString>> byName{
        {"CODIGO", "Código"}, {"DESCRIPCION", "descripción"}, {"PRECIO_VTA", "3"}, {"RUBRO", "Rubro"}};
    QTest::newRow("csv, UTF-8, names") << scratch("lista.csv") << settings(ImportReader::Kind::Csv, byName);

    QByteArray tabbed = csv;
    tabbed.replace(';', '\t').replace("YERBA\t 1 kg", "YERBA; 1 kg");
    fixtures::writeText(scratch("lista.txt"), QStringEncoder("windows-1252").encode(QString::fromUtf8(tabbed)));
    ImportSettings cp = settings(ImportReader::Kind::Csv, byName);
    cp.separadorCampos = u'\t';
    cp.codificacion = "Windows-1252";
    QTest::newRow("csv, Windows-1252, tab") << scratch("lista.txt") << cp;

    const QByteArray fixed = "CODIGO         DESCRIPCION                     PRECIO    RUBRO\n"
                             "7790001        LECHE ENTERA                    12,50     LACTEOS\n"
                             "ABC-1          Ñandú café \"especial\"           1000      VARIOS\n"
                             "55             YERBA; 1 kg                     0,99      LACTEOS\n";
    fixtures::writeText(scratch("lista.prn"), fixed);
    QTest::newRow("fixed columns") << scratch("lista.prn")
                                   << settings(ImportReader::Kind::Fixed, {{"CODIGO", "1-15"}, {"DESCRIPCION", "16-32"},
                                                                           {"PRECIO_VTA", "48-10"}, {"RUBRO", "58-10"}});
}

void TestImport::eachKindImportsTheSameArticles()
{
    QFETCH(QString, file);
    QFETCH(ImportSettings, s);
    TestDatabase t;
    run(t.dm.DB, "INSERT INTO RUBRO (ID, RUBRO) VALUES (0, 'LACTEOS')");
    const ImportResult r = ArticleImport(t.dm.DB, s).run(file);
    QVERIFY2(r.stored, qPrintable(r.error));
    QCOMPARE(r.summary(), QString("3 artículos importados, 0 filas rechazadas"));
    QCOMPARE(articles(t.dm.DB), kExpected);
}

void TestImport::accessProducts()
{
    if (!QFile::exists(TARVO_NWIND))
        QSKIP("the Northwind sample is not beside the project");
    TestDatabase t;
    ImportSettings s = settings(ImportReader::Kind::Access, {{"CODIGO", "ProductID"}, {"DESCRIPCION", "ProductName"},
                                                             {"PRECIO_VTA", "UnitPrice"}});
    s.hoja = "Products";
    s.filaInicial = 1;
    const ImportResult r = ArticleImport(t.dm.DB, s).run(TARVO_NWIND);
    QVERIFY2(r.stored, qPrintable(r.error));
    QCOMPARE(r.summary(), QString("77 artículos importados, 0 filas rechazadas"));
    const QStringList all = articles(t.dm.DB);
    QCOMPARE(all.first(), QString("1|Chai|18.00|VARIOS|21.00|1.000|0"));
}

// Prices to the cent, quantities bought to the gram; a digit more is refused, never rounded.
void TestImport::decimalSeparator_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("error");
    QTest::newRow("comma") << "," << "PRECIO_VTA" << QByteArray("12,50") << "12.50" << "";
    QTest::newRow("comma, whole") << "," << "PRECIO_VTA" << QByteArray("12") << "12.00" << "";
    QTest::newRow("point") << "." << "PRECIO_VTA" << QByteArray("12.5") << "12.50" << "";
    QTest::newRow("bought, grams") << "," << "CANTIDAD_C" << QByteArray("1,255") << "1.255" << "";
    QTest::newRow("bought, grams, point") << "." << "CANTIDAD_C" << QByteArray("0.005") << "0.005" << "";
    QTest::newRow("bought, whole") << "," << "CANTIDAD_C" << QByteArray("3") << "3.000" << "";
    QTest::newRow("bought, a fourth decimal") << "," << "CANTIDAD_C" << QByteArray("1,2555") << ""
        << "Fila 1, columna CANTIDAD_C: «1,2555» no es un número con tres decimales como máximo. "
           "No se importó nada.";
}

void TestImport::decimalSeparator()
{
    QFETCH(QString, separator);
    QFETCH(QString, field);
    QFETCH(QByteArray, text);
    QFETCH(QString, stored);
    QFETCH(QString, error);
    TestDatabase t;
    fixtures::writeText(scratch("precio.csv"), "1;A;\"" + text + "\";5\n");
    ImportSettings s = settings(ImportReader::Kind::Csv, {{"CODIGO", "1"}, {"DESCRIPCION", "2"}, {field, "3"}});
    if (field != "PRECIO_VTA")
        s.columnas.append(std::pair<QString, QString>("PRECIO_VTA", "4"));
    s.filaInicial = 1;
    s.separadorDecimal = separator.at(0);
    const ImportResult r = ArticleImport(t.dm.DB, s).run(scratch("precio.csv"));
    QCOMPARE(r.error, error);
    QCOMPARE(r.stored, error.isEmpty());
    if (r.stored)
        QCOMPARE(scalar(t.dm.DB, QString("SELECT CAST(%1 AS VARCHAR(20)) FROM ARTICULOS").arg(field)).toString(),
                 stored);
}

namespace {

const QByteArray kMixed = "CODIGO;DESCRIPCION;PRECIO\n"
                          "1;LECHE;10\n"
                          "2;PAN;doce\n"
                          "1;OTRA LECHE;5\n"
                          "1234567890123456;LARGO;1\n"
                          "3;" + QByteArray(70, 'D') + ";2\n";

ImportSettings mixedSettings(bool logging)
{
    ImportSettings s = settings(ImportReader::Kind::Csv, {{"CODIGO", "1"}, {"DESCRIPCION", "2"}, {"PRECIO_VTA", "3"}});
    s.registrarErrores = logging;
    return s;
}

} // namespace

void TestImport::loggingOnSkipsAndLogs()
{
    TestDatabase t;
    fixtures::writeText(scratch("mixta.csv"), kMixed);
    const ImportResult r = ArticleImport(t.dm.DB, mixedSettings(true)).run(scratch("mixta.csv"));
    QVERIFY2(r.stored, qPrintable(r.error));
    QCOMPARE(r.summary(), QString("2 artículos importados, 3 filas rechazadas"));
    QCOMPARE(r.logPath, AppPaths::filePath("error.log"));
    QCOMPARE(articles(t.dm.DB), QStringList({"1|LECHE|10.00|VARIOS|21.00|1.000|0",
                                             "3|" + QString(60, 'D') + "|2.00|VARIOS|21.00|1.000|0"}));
    const QString log = QString::fromUtf8(readAll(r.logPath));
    for (const char *line : {"Fila 3, columna PRECIO_VTA: «doce» no es un número con dos decimales como máximo",
                             "Fila 4, ya existe un artículo con el código «1»",
                             "Fila 5, columna CODIGO: El código «1234567890123456» tiene más de 15 caracteres\n",
                             "Fila 6, columna DESCRIPCION: descripción cortada a 60 caracteres",
                             "2 artículos importados, 3 filas rechazadas"})
        QVERIFY2(log.contains(QString::fromUtf8(line)), qPrintable(log));
}

void TestImport::loggingOffStopsAtTheFirstBadRow()
{
    TestDatabase t;
    fixtures::writeText(scratch("mixta.csv"), kMixed);
    const ImportResult r = ArticleImport(t.dm.DB, mixedSettings(false)).run(scratch("mixta.csv"));
    QVERIFY(!r.stored);
    QCOMPARE(r.error, QString("Fila 3, columna PRECIO_VTA: «doce» no es un número con dos decimales como máximo. "
                              "No se importó nada."));
    QCOMPARE(r.imported, 0);
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM ARTICULOS").toInt(), 0);
}

void TestImport::updateByCode()
{
    TestDatabase t;
    run(t.dm.DB, "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, CANTIDAD_C, ID_RUBRO, COD_EXTRA) "
                 "VALUES (0, '1', 'LECHE', 10, 10.5, 40, 1, 'X')");
    fixtures::writeText(scratch("nuevos.csv"), "1;11,50\n2;3\n");
    ImportSettings s = settings(ImportReader::Kind::Csv, {{"CODIGO", "1"}, {"PRECIO_VTA", "2"}});
    s.filaInicial = 1;
    s.actualizar = true;
    const ImportResult r = ArticleImport(t.dm.DB, s).run(scratch("nuevos.csv"));
    QVERIFY2(r.stored, qPrintable(r.error));
    QCOMPARE(r.summary(), QString("2 artículos importados, 0 filas rechazadas"));
    // Only the mapped fields of the existing article change.
    QCOMPARE(articles(t.dm.DB), QStringList({"1|LECHE|11.50|VARIOS|10.50|40.000|X", "2||3.00|VARIOS|21.00|1.000|0"}));
}

void TestImport::codeStoredMeanwhileByAnotherRegister_data()
{
    QTest::addColumn<bool>("logging");
    QTest::newRow("logging off: the import stops") << false;
    QTest::newRow("logging on: the row is skipped") << true;
}

// Another register stores a code of the list while the import runs, after the import began (so
// the import does not see it when it looks): the database refuses the second one.
void TestImport::codeStoredMeanwhileByAnotherRegister()
{
    QFETCH(bool, logging);
    TestDatabase t;
    QByteArray csv;
    for (int i = 1; i <= 300; ++i)
        csv += QStringLiteral("C%1;ARTICULO %1;1,50\n").arg(i).toUtf8();
    fixtures::writeText(scratch("carrera.csv"), csv);
    ImportSettings s = settings(ImportReader::Kind::Csv, {{"CODIGO", "1"}, {"DESCRIPCION", "2"}, {"PRECIO_VTA", "3"}});
    s.filaInicial = 1;
    s.registrarErrores = logging;
    Tdm other(QStringLiteral("otro"));
    other.open(TestDatabase::settingsFor(t.path));
    const ImportResult r = ArticleImport(t.dm.DB, s).run(scratch("carrera.csv"), [&](qint64 row) {
        if (row == 200)
            run(other.DB, "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA) VALUES (0, 'C250', 'OTRO', 2)");
        return true;
    });
    const QString why = "Fila 250, ya existe un artículo con el código «C250»";
    if (logging) {
        QVERIFY2(r.stored, qPrintable(r.error));
        QCOMPARE(r.summary(), QString("299 artículos importados, 1 filas rechazadas"));
        QVERIFY(QString::fromUtf8(readAll(r.logPath)).contains(why));
    } else {
        QCOMPARE(r.error, why + ". No se importó nada.");
    }
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM ARTICULOS").toInt(), logging ? 300 : 1);
    QCOMPARE(scalar(t.dm.DB, "SELECT DESCRIPCION FROM ARTICULOS WHERE CODIGO = 'C250'").toString(),
             QString("OTRO"));
}

void TestImport::cancelStoresNothing()
{
    TestDatabase t;
    QByteArray csv;
    for (int i = 1; i <= 1000; ++i)
        csv += QByteArray::number(i) + ";ART " + QByteArray::number(i) + ";1\n";
    fixtures::writeText(scratch("larga.csv"), csv);
    ImportSettings s = settings(ImportReader::Kind::Csv, {{"CODIGO", "1"}, {"DESCRIPCION", "2"}, {"PRECIO_VTA", "3"}});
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

void TestImport::settingsFileRoundTrip()
{
    // Written by hand, with comments after the values.
    fixtures::writeText(scratch("ajustes.ini"),
                        "[Importar]\n"
                        "Tipo=csv            ; xls xlsx ods docx csv fijo access\n"
                        "Hoja=Lista\n"
                        "FilaInicial=2\n"
                        "SeparadorDecimal=,\n"
                        "SeparadorCampos=;    ; csv only\n"
                        "Codificacion=Windows-1252\n"
                        "RegistrarErrores=1\n"
                        "Actualizar=1         ; update\n"
                        "[Columnas]\n"
                        "CODIGO=A             ; letter\n"
                        "descripcion=B\n"
                        "PRECIO_VTA=D\n");
    ImportSettings s;
    QString error;
    QVERIFY2(s.load(scratch("ajustes.ini"), &error), qPrintable(error));
    QCOMPARE(s.tipo, ImportReader::Kind::Csv);
    QCOMPARE(s.hoja, QString("Lista"));
    QCOMPARE(s.filaInicial, 2);
    QCOMPARE(s.separadorCampos, QChar(u';'));
    QCOMPARE(s.codificacion, QString("Windows-1252"));
    QCOMPARE(s.textoNulo, QString("Null"));
    QVERIFY(s.registrarErrores);
    QVERIFY(s.actualizar);
    const QList<std::pair<QString, QString>> columns{{"CODIGO", "A"}, {"DESCRIPCION", "B"}, {"PRECIO_VTA", "D"}};
    QCOMPARE(s.columnas, columns);
    QVERIFY(s.save(scratch("copia.ini"), &error));
    ImportSettings back;
    QVERIFY(back.load(scratch("copia.ini"), &error));
    QCOMPARE(back.columnas, columns);
    QCOMPARE(back.separadorCampos, QChar(u';'));
    QCOMPARE(back.codificacion, s.codificacion);
}

void TestImport::badInput_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<ImportSettings>("s");
    QTest::addColumn<QString>("error");
    const auto path = [](const QString &name) { return scratch("malo-" + name); };
    const auto xlsx = [&](const QString &name, const Rows &rows) {
        fixtures::writeXlsx(path(name), rows);
        return path(name);
    };
    const auto text = [&](const QString &name, const QByteArray &bytes) {
        fixtures::writeText(path(name), bytes);
        return path(name);
    };
    const ImportSettings sheet = settings(ImportReader::Kind::Xlsx, kLetters);
    ImportSettings csv = settings(ImportReader::Kind::Csv, {{"CODIGO", "1"}, {"DESCRIPCION", "2"}, {"PRECIO_VTA", "3"}});
    csv.filaInicial = 1;

    const QString good = xlsx("buena.xlsx", sheetRows());
    QTest::newRow("text named .xlsx") << text("renombrada.xlsx", "1;A;2\n") << sheet
                                      << path("renombrada.xlsx") + " no es un archivo .xlsx o está dañado.";
    QTest::newRow("spreadsheet read as csv") << good << csv << good + " no es un archivo de texto separado por comas.";
    ImportSettings asXls = sheet;
    asXls.tipo = ImportReader::Kind::Xls;
    QTest::newRow("xlsx read as xls") << good << asXls << good + " no es un archivo .xls (Excel 97-2003) o está dañado.";
    ImportSettings asAccess = sheet;
    asAccess.tipo = ImportReader::Kind::Access;
    QTest::newRow("xlsx read as Access") << good << asAccess << good + " no es una base de datos de Access.";
    QByteArray half = readAll(good);
    half.truncate(half.size() / 2);
    QTest::newRow("damaged xlsx") << text("cortada.xlsx", half) << sheet
                                  << path("cortada.xlsx") + " no es un archivo .xlsx o está dañado.";
    fixtures::convertXlsx(good, path("vieja.xls"));
    QFile::remove(path("protegida.xlsx"));
    QFile::copy(path("vieja.xls"), path("protegida.xlsx"));
    QTest::newRow("OLE container (password)") << path("protegida.xlsx") << sheet
        << path("protegida.xlsx") + " está protegido con contraseña o es de un formato anterior (no .xlsx).";
    QTest::newRow("empty sheet") << xlsx("vacia.xlsx", {{"Código", "Descripción", "Precio"}}) << sheet
                                 << "La hoja no tiene filas para importar desde la fila 2.";
    ImportSettings extra = sheet;
    extra.columnas.append(std::pair<QString, QString>("COSTO", "F"));
    QTest::newRow("mapped column missing") << good << extra << "No existe la columna «F» (COSTO) en el archivo.";
    ImportSettings named = csv;
    named.filaInicial = 2;
    named.columnas.append(std::pair<QString, QString>("COSTO", "Costo"));
    QTest::newRow("named column missing") << text("nombres.csv", "Codigo;Desc;Precio\n1;A;2\n") << named
                                          << "No existe la columna «Costo» (COSTO) en el archivo.";
    QTest::newRow("text in a number column") << xlsx("texto.xlsx", {{}, {"1", "A", "doce"}}) << sheet
        << "Fila 2, columna C (PRECIO_VTA): «doce» no es un número con dos decimales como máximo. No se importó nada.";
    QTest::newRow("three decimals") << xlsx("decimales.xlsx", {{}, {"1", "A", 1.005}}) << sheet
        << "Fila 2, columna C (PRECIO_VTA): «1.005» no es un número con dos decimales como máximo. No se importó nada.";
    QTest::newRow("code over 15") << xlsx("codigo.xlsx", {{}, {"1234567890123456", "A", 1.0}}) << sheet
        << "Fila 2, columna A (CODIGO): El código «1234567890123456» tiene más de 15 caracteres. No se importó nada.";
    QTest::newRow("date as price, xlsx") << xlsx("fecha.xlsx", {{}, {"1", "A", QDate(2024, 3, 1)}}) << sheet
        << "Fila 2, columna C (PRECIO_VTA): «2024-03-01» es una fecha, no un número. No se importó nada.";
    fixtures::convertXlsx(path("fecha.xlsx"), path("fecha.ods"));
    ImportSettings ods = sheet;
    ods.tipo = ImportReader::Kind::Ods;
    QTest::newRow("date as price, ods") << path("fecha.ods") << ods
        << "Fila 2, columna C (PRECIO_VTA): «2024-03-01» es una fecha, no un número. No se importó nada.";
    fixtures::writeXlsx(path("formula.xlsx"), {{}, {"1", "A", QVariant::fromValue(Formula{"=1+1", 2})}});
    fixtures::convertXlsx(path("formula.xlsx"), path("formula.xls"));
    QTest::newRow("formula in .xls (no cached value)") << path("formula.xls") << asXls
        << "Fila 2, columna C (PRECIO_VTA): falta el precio (si la celda tiene una fórmula, guarde la lista "
           "como .xlsx: de un .xls no se puede leer su valor). No se importó nada.";
    QTest::newRow("csv with a lone quote") << text("comilla.csv", "1;A;2\n2;\"B;3\n3;C;4\n") << csv
        << "Fila 2: el archivo CSV está mal formado (¿una comilla sin cerrar?). No se importó nada.";
    fixtures::writeDocx(path("sin.docx"), {});
    ImportSettings docx = csv;
    docx.tipo = ImportReader::Kind::Docx;
    QTest::newRow("docx without tables") << path("sin.docx") << docx << path("sin.docx") + " no tiene tablas.";
    QTest::newRow("no such file") << path("no.csv") << csv << "No existe el archivo " + path("no.csv") + ".";
}

void TestImport::badInput()
{
    QFETCH(QString, file);
    QFETCH(ImportSettings, s);
    QFETCH(QString, error);
    TestDatabase t;
    const ImportResult r = ArticleImport(t.dm.DB, s).run(file);
    QVERIFY(!r.stored);
    QCOMPARE(r.error, error);
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM ARTICULOS").toInt(), 0);
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM RUBRO").toInt(), 1);
}

void TestImport::wizardSteps()
{
    TestDatabase t;
    run(t.dm.DB, "INSERT INTO RUBRO (ID, RUBRO) VALUES (0, 'LACTEOS')");
    fixtures::writeXlsx(scratch("asistente.xlsx"), sheetRows() + Rows{{"99", "SIN PRECIO", "caro", "VARIOS"}});
    ImportWizard w(t.dm.DB);
    const QString shots = qEnvironmentVariable("TARVO_SHOTS");
    const auto shoot = [&](const QString &name) {
        if (shots.isEmpty())
            return;
        QApplication::processEvents();
        w.grab().save(shots + "/wizard-" + name + ".png");
    };
    w.show();
    w.setFile(scratch("asistente.xlsx"));
    QCOMPARE(w.Ctipo->currentIndex(), int(ImportReader::Kind::Xlsx));
    QCOMPARE(w.Choja->currentText(), QString("Lista"));
    shoot("1-archivo");
    w.next();
    QCOMPARE(w.vista->rowCount(), 5);
    QCOMPARE(w.vista->item(1, 1)->text(), QString("LECHE ENTERA"));
    QCOMPARE(w.vista->horizontalHeaderItem(3)->text(), QString("D"));
    shoot("2-vista");
    w.next();
    ImportSettings s = settings(ImportReader::Kind::Xlsx, kLetters);
    s.hoja = "Lista";
    s.registrarErrores = true;
    w.setSettings(s);
    auto shown = w.settings().columnas;
    auto given = s.columnas;
    std::sort(shown.begin(), shown.end());
    std::sort(given.begin(), given.end());
    QCOMPARE(shown, given);
    shoot("3-columnas");
    w.next();
    QCOMPARE(w.EfilaInicial->value(), 2);
    QCOMPARE(w.CseparadorDecimal->currentText(), QString(","));
    shoot("4-opciones");
    w.next();
    QVERIFY(w.RegistrarErrores->isChecked());
    shoot("5-registro");
    w.next();
    const ImportResult r = w.importar();
    QVERIFY2(r.stored, qPrintable(r.error));
    QCOMPARE(w.resumen->text(), QString("3 artículos importados, 1 filas rechazadas."));
    QVERIFY(w.log->isVisible());
    QVERIFY2(w.log->toPlainText().contains("Fila 5, columna C (PRECIO_VTA): «caro» no es un número"),
             qPrintable(w.log->toPlainText()));
    shoot("6-importar");
    QCOMPARE(articles(t.dm.DB), kExpected);
}

void TestImport::commandLine_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("imported") << QByteArray("1;LECHE;10\n2;PAN;5\n") << 0
                              << "2 artículos importados, 0 filas rechazadas\n" << "";
    QTest::newRow("nothing") << QByteArray("1;LECHE;diez\n") << 1 << ""
                             << "Fila 1, columna PRECIO_VTA: «diez» no es un número con dos decimales como "
                                "máximo. No se importó nada.\n";
}

void TestImport::commandLine()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    TestDatabase t;
    fixtures::writeText(scratch("semanal.csv"), csv);
    fixtures::writeText(scratch("semanal.ini"), "[Importar]\nTipo=csv\nSeparadorCampos=;\n"
                                                "[Columnas]\nCODIGO=1\nDESCRIPCION=2\nPRECIO_VTA=3\n");
    QString o;
    QString e;
    QTextStream os(&o);
    QTextStream es(&e);
    QCOMPARE(importarDesdeLinea(t.dm.DB, scratch("semanal.csv"), scratch("semanal.ini"), os, es), code);
    QCOMPARE(o, out);
    QCOMPARE(e, err);
}

void TestImport::commandLineProgram()
{
    // The program itself, on a data folder of its own, with no display.
    QTemporaryDir home;
    QVERIFY(QFile::copy(TestDatabase::freshFile(), home.filePath("DATOS.GDB")));
    fixtures::writeText(home.filePath("lista.csv"), "A1;ARROZ;1,50\n");
    fixtures::writeText(home.filePath("lista.ini"), "[Importar]\nTipo=csv\n[Columnas]\nCODIGO=1\n"
                                                    "DESCRIPCION=2\nPRECIO_VTA=3\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVO_HOME", home.path());
    env.remove("DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    p.setProcessEnvironment(env);
    p.start(TARVO_PROGRAM, {"importar", home.filePath("lista.csv"), home.filePath("lista.ini")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), QString("1 artículos importados, 0 filas rechazadas\n"));
    QCOMPARE(p.exitCode(), 0);
    p.start(TARVO_PROGRAM, {"importar", home.filePath("lista.csv"), home.filePath("lista.ini")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
             QString("Fila 1, ya existe un artículo con el código «A1». No se importó nada.\n"));
}

// The program writes spreadsheets (the sales report's export, libxlsxwriter on minizip) and reads
// them (this import): both must go through the one zip library, or one library's functions
// would take over the other's calls by name.
void TestImport::xlsxWrittenAndReadInOneProgram()
{
    const QString path = QDir(TestDatabase::scratchFolder()).filePath("mismo-programa.xlsx");
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    QVERIFY(book);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Lista");
    worksheet_write_string(sheet, 0, 0, "LECHE", nullptr);
    worksheet_write_number(sheet, 0, 1, 12.5, nullptr);
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);

    QString error;
    const auto reader = openXlsx(path, &error);
    QVERIFY2(reader, qPrintable(error));
    QCOMPARE(reader->sheets(), QStringList{"Lista"});
    QVERIFY(reader->open("Lista"));
    QVariantList row;
    QVERIFY(reader->next(row));
    QCOMPARE(row.value(0).toString(), QString("LECHE"));
    QCOMPARE(row.value(1).toDouble(), 12.5);
}

QTEST_MAIN(TestImport)
#include "test_import.moc"
