/*
 * Runs ArticleImport against a fresh test database for every kind of list it reads, and compares
 * what was stored or the exact message given. The data functions first write the source files into
 * the scratch folder through the fixtures: a spreadsheet, conversions of it to .xls and .ods, a
 * Word table, CSV in two encodings, and fixed-width text. Each kind must yield the same three
 * articles. Further cases check the decimal limits for prices and quantities, then damaged or
 * mismatched input that must store nothing. The last tests write books with libxlsxwriter and read
 * them back with openXlsx in the same program.
 */
#include "ArticleImport.h"
#include "ImportCases.h"
#include "ImportFixtures.h"
#include "ImportReader.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QDate>
#include <QStringEncoder>
#include <QtTest>

#include <xlsxwriter.h>

using fixtures::Formula;
using fixtures::Rows;
using importcases::articles;
using importcases::kExpected;
using importcases::kLetters;
using importcases::readAll;
using importcases::scratch;
using importcases::settings;
using importcases::sheetRows;
using testdb::run;
using testdb::scalar;

// Every kind of list the import reads, read the same, and what it refuses.
class TestImport : public QObject
{
    Q_OBJECT

private slots:
    void accessProducts();
    void eachKindImportsTheSameArticles_data();
    void eachKindImportsTheSameArticles();
    void decimalSeparator_data();
    void decimalSeparator();
    void badInput_data();
    void badInput();
    void xlsxWrittenAndReadInOneProgram();
    void xlsxTextsLoseSurroundingBlanks_data();
    void xlsxTextsLoseSurroundingBlanks();
};

void TestImport::accessProducts()
{
    // TARVO_NWIND names a file that may be absent, so the test is skipped rather than failed on
    // machines without it.
    if (!QFile::exists(TARVO_NWIND))
        QSKIP("the Northwind sample is not beside the project");
    TestDatabase t;
    // The mapping pairs each database column with a field of the Access table, by the field's
    // name.
    ImportSettings s = settings(
        ImportReader::Kind::Access,
        {{"CODIGO", "ProductID"}, {"DESCRIPCION", "ProductName"}, {"PRECIO_VTA", "UnitPrice"}});
    s.hoja = "Products";
    s.filaInicial = 1;
    const ImportResult r = ArticleImport(t.dm.DB, s).run(TARVO_NWIND);
    QVERIFY2(r.stored, qPrintable(r.error));
    // All 77 products are new to the fresh database, so none is counted as updated.
    QCOMPARE(r.summary(), QString("77 artículos agregados, 0 actualizados, 0 filas rechazadas"));
    const QStringList all = articles(t.dm.DB);
    // Code, name and price come from the table; the columns that are not mapped show the values
    // the import stores by itself.
    QCOMPARE(all.first(), QString("1|Chai|18.00|VARIOS|21.00|1.000|0"));
}

void TestImport::eachKindImportsTheSameArticles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<ImportSettings>("s");
    // sheetRows() is the common source; every other kind is either derived from it or written to
    // hold the same rows.
    const QString xlsx = scratch("lista.xlsx");
    fixtures::writeXlsx(xlsx, sheetRows());
    QTest::newRow("xlsx") << xlsx << settings(ImportReader::Kind::Xlsx, kLetters);
    // FreeXL gives no value for a formula cell: that case is among the bad input.
    Rows plain = sheetRows();
    // The third row's price becomes a plain number, so the .xls converted from this book holds no
    // formula.
    plain[2][2] = 1000.0;
    fixtures::writeXlsx(scratch("plana.xlsx"), plain);
    fixtures::convertXlsx(scratch("plana.xlsx"), scratch("lista.xls"));
    QTest::newRow("xls") << scratch("lista.xls") << settings(ImportReader::Kind::Xls, kLetters);
    // The .ods is converted from the book that still has the formula, and must still import the
    // same articles.
    fixtures::convertXlsx(xlsx, scratch("lista.ods"));
    QTest::newRow("ods") << scratch("lista.ods") << settings(ImportReader::Kind::Ods, kLetters);

    Rows text = sheetRows();
    text[1][0] = "7790001";
    text[1][2] = "12,50";
    text[2][2] = "1000";
    // The file holds a one-cell table first, so "2" in hoja selects the table with the rows.
    fixtures::writeDocx(scratch("lista.docx"), {{{"otra tabla"}}, text});
    // Columns can be given by position ("1", "2", "4") or by header text ("Precio") in one
    // mapping.
    ImportSettings docx = settings(
        ImportReader::Kind::Docx,
        {{"CODIGO", "1"}, {"DESCRIPCION", "2"}, {"PRECIO_VTA", "Precio"}, {"RUBRO", "4"}});
    docx.hoja = "2";
    QTest::newRow("docx, second table") << scratch("lista.docx") << docx;

    // The rows cover a field with doubled quotes inside quotes, a CRLF line end, and a separator
    // inside a quoted field.
    const QByteArray csv = "Código;Descripción;Precio;Rubro\n"
                           "7790001;LECHE ENTERA;12,50;LACTEOS\n"
                           "ABC-1;\"Ñandú café \"\"especial\"\"\";1000;VARIOS\r\n"
                           "55;\"YERBA; 1 kg\";0,99;LACTEOS\n";
    fixtures::writeText(scratch("lista.csv"), csv);
    // "descripción" differs in case from the header "Descripción" yet must match it; "3" selects
    // by position.
    const QList<std::pair<QString, QString>> byName{{"CODIGO", "Código"},
                                                    {"DESCRIPCION", "descripción"},
                                                    {"PRECIO_VTA", "3"},
                                                    {"RUBRO", "Rubro"}};
    QTest::newRow("csv, UTF-8, names")
        << scratch("lista.csv") << settings(ImportReader::Kind::Csv, byName);

    QByteArray tabbed = csv;
    // Every ';' becomes a tab, and the one inside the quoted "YERBA; 1 kg" is put back, so the
    // cell text stays the same as in the UTF-8 file.
    tabbed.replace(';', '\t').replace("YERBA\t 1 kg", "YERBA; 1 kg");
    // Encoding to Windows-1252 writes ó, Ñ and é as single bytes, which only the declared
    // codificacion reads correctly.
    fixtures::writeText(scratch("lista.txt"),
                        QStringEncoder("windows-1252").encode(QString::fromUtf8(tabbed)));
    ImportSettings cp = settings(ImportReader::Kind::Csv, byName);
    cp.separadorCampos = u'\t';
    cp.codificacion = "Windows-1252";
    QTest::newRow("csv, Windows-1252, tab") << scratch("lista.txt") << cp;

    // The rows of the Word table in columns of 15, 32 and 10 characters.
    QString fixed;
    for (const QVariantList &row : text)
        fixed += row[0].toString().leftJustified(15) + row[1].toString().leftJustified(32)
                 + row[2].toString().leftJustified(10) + row[3].toString() + u'\n';
    fixtures::writeText(scratch("lista.prn"), fixed.toUtf8());
    // Each range is start-length with a 1-based start: 1+15 gives 16, 16+32 gives 48, and 48+10
    // gives 58, which matches the padding above.
    QTest::newRow("fixed columns") << scratch("lista.prn")
                                   << settings(ImportReader::Kind::Fixed, {{"CODIGO", "1-15"},
                                                                           {"DESCRIPCION", "16-32"},
                                                                           {"PRECIO_VTA", "48-10"},
                                                                           {"RUBRO", "58-10"}});
}

void TestImport::eachKindImportsTheSameArticles()
{
    QFETCH(QString, file);
    QFETCH(ImportSettings, s);
    TestDatabase t;
    // The category LACTEOS is added, so rows that name it find an existing one.
    run(t.dm.DB, "INSERT INTO RUBRO (ID, RUBRO) VALUES (0, 'LACTEOS')");
    const ImportResult r = ArticleImport(t.dm.DB, s).run(file);
    QVERIFY2(r.stored, qPrintable(r.error));
    QCOMPARE(r.summary(), QString("3 artículos agregados, 0 actualizados, 0 filas rechazadas"));
    QCOMPARE(articles(t.dm.DB), kExpected);
}

// Prices to the cent, quantities bought to the gram; a digit more is refused, never rounded.
void TestImport::decimalSeparator_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("text");
    // The stored value is read back as text, so its scale is part of the comparison.
    QTest::addColumn<QString>("outcome"); // the value stored, or why nothing was
    QTest::newRow("comma") << ","
                           << "PRECIO_VTA" << QByteArray("12,50") << "12.50";
    QTest::newRow("comma, whole") << ","
                                  << "PRECIO_VTA" << QByteArray("12") << "12.00";
    QTest::newRow("point") << "."
                           << "PRECIO_VTA" << QByteArray("12.5") << "12.50";
    QTest::newRow("bought, grams") << ","
                                   << "CANTIDAD_C" << QByteArray("1,255") << "1.255";
    QTest::newRow("bought, grams, point") << "."
                                          << "CANTIDAD_C" << QByteArray("0.005") << "0.005";
    QTest::newRow("bought, whole") << ","
                                   << "CANTIDAD_C" << QByteArray("3") << "3.000";
    QTest::newRow("bought, a fourth decimal")
        << ","
        << "CANTIDAD_C" << QByteArray("1,2555")
        << "Fila 1, columna CANTIDAD_C: «1,2555» no es un número con tres decimales como máximo. "
           "No se importó nada.";
}

void TestImport::decimalSeparator()
{
    QFETCH(QString, separator);
    QFETCH(QString, field);
    QFETCH(QByteArray, text);
    QFETCH(QString, outcome);
    TestDatabase t;
    // Field 3 holds the value under test; field 4 is a price of 5, used only when the tested field
    // is not the price.
    fixtures::writeText(scratch("precio.csv"), "1;A;\"" + text + "\";5\n");
    ImportSettings s = settings(ImportReader::Kind::Csv,
                                {{"CODIGO", "1"}, {"DESCRIPCION", "2"}, {field, "3"}});
    // A quantity case still needs a price, since a row without one is refused.
    if (field != "PRECIO_VTA")
        s.columnas.append(std::pair<QString, QString>("PRECIO_VTA", "4"));
    // The file has no header row, so reading starts at row 1.
    s.filaInicial = 1;
    s.separadorDecimal = separator.at(0);
    const ImportResult r = ArticleImport(t.dm.DB, s).run(scratch("precio.csv"));
    // An import either stores everything with no message, or stores nothing and gives one.
    QCOMPARE(r.stored, r.error.isEmpty());
    // Casting shows the stored scale: "12" becomes "12.00" as a price, while "3" becomes "3.000"
    // as a quantity.
    const QString read = QString("SELECT CAST(%1 AS VARCHAR(20)) FROM ARTICULOS").arg(field);
    QCOMPARE(r.stored ? scalar(t.dm.DB, read).toString() : r.error, outcome);
}

void TestImport::badInput_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<ImportSettings>("s");
    QTest::addColumn<QString>("error");
    // Every file here is prefixed "malo-", so these cases cannot overwrite the good fixtures.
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
    ImportSettings csv = settings(ImportReader::Kind::Csv,
                                  {{"CODIGO", "1"}, {"DESCRIPCION", "2"}, {"PRECIO_VTA", "3"}});
    csv.filaInicial = 1;

    const QString good = xlsx("buena.xlsx", sheetRows());
    // Text saved under a .xlsx name is refused for its content, whatever its extension says.
    QTest::newRow("text named .xlsx")
        << text("renombrada.xlsx", "1;A;2\n") << sheet
        << path("renombrada.xlsx") + " no es un archivo .xlsx o está dañado.";
    QTest::newRow("spreadsheet read as csv")
        << good << csv << good + " no es un archivo de texto separado por comas.";
    ImportSettings asXls = sheet;
    asXls.tipo = ImportReader::Kind::Xls;
    QTest::newRow("xlsx read as xls")
        << good << asXls << good + " no es un archivo .xls (Excel 97-2003) o está dañado.";
    ImportSettings asAccess = sheet;
    asAccess.tipo = ImportReader::Kind::Access;
    QTest::newRow("xlsx read as Access")
        << good << asAccess << good + " no es una base de datos de Access.";
    // Cutting a valid book in half leaves a damaged zip, which must get the same message as a file
    // that is not a book at all.
    QByteArray half = readAll(good);
    half.truncate(half.size() / 2);
    QTest::newRow("damaged xlsx") << text("cortada.xlsx", half) << sheet
                                  << path("cortada.xlsx")
                                         + " no es un archivo .xlsx o está dañado.";
    fixtures::convertXlsx(good, path("vieja.xls"));
    // QFile::copy does not overwrite an existing file, so any copy left by an earlier run is
    // removed first.
    QFile::remove(path("protegida.xlsx"));
    // A real .xls is stored under a .xlsx name; the reader names a password or an older format as
    // the cause.
    QFile::copy(path("vieja.xls"), path("protegida.xlsx"));
    QTest::newRow("OLE container (password)")
        << path("protegida.xlsx") << sheet
        << path("protegida.xlsx")
               + " está protegido con contraseña o es de un formato anterior (no .xlsx).";
    // Only a header row is present, so nothing remains to read from row 2 onward.
    QTest::newRow("empty sheet") << xlsx("vacia.xlsx", {{"Código", "Descripción", "Precio"}})
                                 << sheet
                                 << "La hoja no tiene filas para importar desde la fila 2.";
    ImportSettings extra = sheet;
    // Column F lies past the last column the sheet has.
    extra.columnas.append(std::pair<QString, QString>("COSTO", "F"));
    QTest::newRow("mapped column missing")
        << good << extra << "No existe la columna «F» (COSTO) en el archivo.";
    ImportSettings named = csv;
    named.filaInicial = 2;
    named.columnas.append(std::pair<QString, QString>("COSTO", "Costo"));
    QTest::newRow("named column missing")
        << text("nombres.csv", "Codigo;Desc;Precio\n1;A;2\n") << named
        << "No existe la columna «Costo» (COSTO) en el archivo.";
    QTest::newRow("text in a number column")
        << xlsx("texto.xlsx", {{}, {"1", "A", "doce"}}) << sheet
        << "Fila 2, columna C (PRECIO_VTA): «doce» no es un número con dos decimales como máximo. "
           "No se importó nada.";
    // 1.005 has three decimals; a price allows two, and it is refused rather than rounded.
    QTest::newRow("three decimals") << xlsx("decimales.xlsx", {{}, {"1", "A", 1.005}}) << sheet
                                    << "Fila 2, columna C (PRECIO_VTA): «1.005» no es un número "
                                       "con dos decimales como máximo. No se importó nada.";
    // The code is 16 characters long, one more than the 15 allowed.
    QTest::newRow("code over 15") << xlsx("codigo.xlsx", {{}, {"1234567890123456", "A", 1.0}})
                                  << sheet
                                  << "Fila 2, columna A (CODIGO): El código «1234567890123456» "
                                     "tiene más de 15 caracteres. No se importó nada.";
    QTest::newRow("date as price, xlsx")
        << xlsx("fecha.xlsx", {{}, {"1", "A", QDate(2024, 3, 1)}}) << sheet
        << "Fila 2, columna C (PRECIO_VTA): «2024-03-01» es una fecha, no un número. No se importó "
           "nada.";
    // The same date cell is checked again after conversion, so the .ods reader must also tell a
    // date from a number.
    fixtures::convertXlsx(path("fecha.xlsx"), path("fecha.ods"));
    ImportSettings ods = sheet;
    ods.tipo = ImportReader::Kind::Ods;
    QTest::newRow("date as price, ods") << path("fecha.ods") << ods
                                        << "Fila 2, columna C (PRECIO_VTA): «2024-03-01» es una "
                                           "fecha, no un número. No se importó nada.";
    // The formula carries a cached result of 2, which a .xlsx keeps but which cannot be read back
    // from the converted .xls.
    fixtures::writeXlsx(path("formula.xlsx"),
                        {{}, {"1", "A", QVariant::fromValue(Formula{"=1+1", 2})}});
    fixtures::convertXlsx(path("formula.xlsx"), path("formula.xls"));
    QTest::newRow("formula in .xls (no cached value)")
        << path("formula.xls") << asXls
        << "Fila 2, columna C (PRECIO_VTA): falta el precio (si la celda tiene una fórmula, guarde "
           "la lista "
           "como .xlsx: de un .xls no se puede leer su valor). No se importó nada.";
    // The quote opened in row 2 is never closed, and the message names that row, not the end of
    // the file.
    QTest::newRow("csv with a lone quote") << text("comilla.csv", "1;A;2\n2;\"B;3\n3;C;4\n") << csv
                                           << "Fila 2: el archivo CSV está mal formado (¿una "
                                              "comilla sin cerrar?). No se importó nada.";
    fixtures::writeDocx(path("sin.docx"), {});
    ImportSettings docx = csv;
    docx.tipo = ImportReader::Kind::Docx;
    QTest::newRow("docx without tables")
        << path("sin.docx") << docx << path("sin.docx") + " no tiene tablas.";
    // This file is never written, so it does not exist.
    QTest::newRow("no such file") << path("no.csv") << csv
                                  << "No existe el archivo " + path("no.csv") + ".";
    ImportSettings otherSheet = sheet;
    otherSheet.hoja = "Precios";
    QTest::newRow("sheet the book lacks")
        << good << otherSheet << "El libro no tiene la hoja «Precios».";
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
    // Neither an article nor a category may have been stored; the one RUBRO row is the one a fresh
    // database starts with.
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM ARTICULOS").toInt(), 0);
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM RUBRO").toInt(), 1);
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
    // The file exists only once workbook_close has written it.
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);

    QString error;
    const auto reader = openXlsx(path, &error);
    QVERIFY2(reader, qPrintable(error));
    // The sheet name written must come back unchanged, as the only sheet in the book.
    QCOMPARE(reader->sheets(), QStringList{"Lista"});
    QVERIFY(reader->open("Lista"));
    QVariantList row;
    QVERIFY(reader->next(row));
    QCOMPARE(row.value(0).toString(), QString("LECHE"));
    QCOMPARE(row.value(1).toDouble(), 12.5);
}

void TestImport::xlsxTextsLoseSurroundingBlanks_data()
{
    // The three ways a book holds a text: in its shared list, in the cell itself (as programs
    // writing big books do), or as a formula's result.
    QTest::addColumn<QString>("how");
    QTest::newRow("shared") << "shared";
    QTest::newRow("inline") << "inline";
    QTest::newRow("formula") << "formula";
}

void TestImport::xlsxTextsLoseSurroundingBlanks()
{
    QFETCH(QString, how);
    const QString path = scratch("espacios-" + how + ".xlsx");
    // With constant_memory set, libxlsxwriter writes strings inline in the cell instead of in the
    // shared strings table, which gives the "inline" case.
    lxw_workbook_options options{};
    options.constant_memory = how == "inline" ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    QVERIFY(book);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Lista");
    const auto text = [&](int column, const char *value) {
        // The formula's cached result is the text under test, so the reader must take the stored
        // value and not the formula.
        if (how == "formula")
            worksheet_write_formula_str(sheet, 0, column, "=\"x\"", nullptr, value);
        else
            worksheet_write_string(sheet, 0, column, value, nullptr);
    };
    // Leading and trailing line breaks and spaces must be trimmed, leaving "Costo".
    text(0, "\n  Costo \n");
    // The leading space and trailing tab are trimmed, while the inner line break is kept.
    text(1, " Leche\nentera\t");
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);

    QString error;
    const auto reader = openXlsx(path, &error);
    QVERIFY2(reader, qPrintable(error));
    QVERIFY(reader->open("Lista"));
    QVariantList row;
    QVERIFY(reader->next(row));
    QCOMPARE(row.value(0).toString(), QString("Costo"));
    // A break inside the text stays.
    QCOMPARE(row.value(1).toString(), QString("Leche\nentera"));
}

QTEST_MAIN(TestImport)
#include "test_import.moc"
