// Inputs found by the fuzz targets under fuzz/, each kept here once it was mended.
#include "ImportFixtures.h"
#include "ImportReader.h"
#include "ReportTemplate.h"

#include <QDate>
#include <QTemporaryDir>
#include <QtTest>

using namespace reports;

// A text file, how it is read, the rows read ("|" between cells) and how the reading ends.
struct EncodingCase
{
    bool csv;
    QString encoding;
    QByteArray content;
    QStringList read;
    QString error; // the start of the message, or empty when the file reads to its end
};
Q_DECLARE_METATYPE(EncodingCase)

class TestFuzzRegressions : public QObject
{
    Q_OBJECT

private slots:
    void damagedSheetsReadSafely_data();
    void damagedSheetsReadSafely();
    void ticketDesignReadsBackAsWritten_data();
    void ticketDesignReadsBackAsWritten();
    void textInTheWrongEncodingIsRefusedAtItsRow_data();
    void textInTheWrongEncodingIsRefusedAtItsRow();
};

namespace {

// A workbook of one sheet holding one row of the given cells; style 1 is a date. Without shared
// strings, as some programs write it.
void writeOneRowXlsx(const QString &path, const QByteArray &cells)
{
    fixtures::writeZip(
        path,
        {
            {QStringLiteral("xl/workbook.xml"),
             R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
             R"(<sheets><sheet name="H" r:id="rId1"/></sheets></workbook>)"},
            {QStringLiteral("xl/_rels/workbook.xml.rels"),
             R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"},
            {QStringLiteral("xl/styles.xml"),
             R"(<styleSheet><cellXfs><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs></styleSheet>)"},
            {QStringLiteral("xl/worksheets/sheet1.xml"),
             "<worksheet><sheetData><row r=\"1\">" + cells + "</row></sheetData></worksheet>"},
        });
}

// A spreadsheet of one table of the given rows.
void writeOds(const QString &path, const QByteArray &rows)
{
    fixtures::writeZip(
        path,
        {{QStringLiteral("content.xml"),
          R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
          R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"><office:body>)"
          R"(<office:spreadsheet><table:table table:name="H">)"
              + rows
              + "</table:table></office:spreadsheet></office:body></office:document-content>"}});
}

QByteArray odsRow(const char *repeated, const QByteArray &cells)
{
    return QByteArray("<table:table-row table:number-rows-repeated=\"") + repeated + "\">" + cells
           + "</table:table-row>";
}

const QByteArray kOdsOne = R"(<table:table-cell office:value-type="float" office:value="1"/>)";

} // namespace

void TestFuzzRegressions::damagedSheetsReadSafely_data()
{
    QTest::addColumn<bool>("ods");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QVariantList>("firstRow");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("refused");
    // A book without shared strings was read whole but then reported as damaged.
    QTest::newRow("xlsx without shared strings")
        << false << QByteArray(R"(<c r="A1" t="inlineStr"><is><t>Yerba</t></is></c>)")
        << QVariantList{QStringLiteral("Yerba")} << 1 << false;
    // Column letters past the last column overflowed the column number.
    QTest::newRow("xlsx column past the last")
        << false << QByteArray(R"(<c r="ZZZZZZZZZZZZ1"><v>1</v></c><c r="B1"><v>2</v></c>)")
        << QVariantList{QVariant(), 2.0} << 1 << false;
    // A day number no date has, in a date cell, overflowed the count of days.
    QTest::newRow("xlsx date past the last day")
        << false
        << QByteArray(R"(<c r="A1" s="1"><v>1e300</v></c><c r="B1" s="1"><v>45000</v></c>)")
        << QVariantList{QDate(), QDate(2023, 3, 15)} << 1 << false;
    QTest::newRow("xlsx date not a number")
        << false << QByteArray(R"(<c r="A1" s="1"><v>nan</v></c>)") << QVariantList{QDate()} << 1
        << false;
    // Repeated empty cells overflowed the column number, or made a row of millions of cells.
    QTest::newRow("ods columns repeated past the last")
        << true
        << odsRow("1", R"(<table:table-cell table:number-columns-repeated="2000000000"/>)"
                       R"(<table:table-cell table:number-columns-repeated="2000000000"/>)"
                           + kOdsOne)
        << QVariantList{} << 0 << false;
    QTest::newRow("ods cell far past the last column")
        << true
        << odsRow("1", R"(<table:table-cell table:number-columns-repeated="300000000"/>)" + kOdsOne)
        << QVariantList{} << 0 << false;
    // A few bytes repeating a row gave rows for hours.
    QTest::newRow("ods rows repeated within the sheet")
        << true << odsRow("3", kOdsOne) << QVariantList{1.0} << 3 << false;
    QTest::newRow("ods rows repeated past the last")
        << true << odsRow("1000000", kOdsOne) + odsRow("1000000", kOdsOne) << QVariantList{1.0}
        << 1'000'000 << true;
}

void TestFuzzRegressions::damagedSheetsReadSafely()
{
    QFETCH(bool, ods);
    QFETCH(QByteArray, content);
    QFETCH(QVariantList, firstRow);
    QFETCH(int, rows);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QString path = dir.filePath(ods ? "hoja.ods" : "hoja.xlsx");
    ods ? writeOds(path, content) : writeOneRowXlsx(path, content);
    QString error;
    const auto reader = ImportReader::open(ods ? ImportReader::Kind::Ods : ImportReader::Kind::Xlsx,
                                           path, {}, &error);
    QVERIFY2(reader, qPrintable(error));
    QVERIFY2(reader->open(QString()), qPrintable(reader->error()));
    QVariantList row;
    QVariantList first;
    int count = 0;
    while (reader->next(row)) {
        if (count++ == 0)
            first = row;
    }
    QCOMPARE(first, firstRow);
    QCOMPARE(count, rows);
    QVERIFY2(reader->error().isEmpty() != refused, qPrintable(reader->error()));
}

void TestFuzzRegressions::ticketDesignReadsBackAsWritten_data()
{
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<QString>("written");
    // Members of other kinds of object were kept in memory but never written.
    QTest::newRow("text with a field") << QByteArray(R"({"kind":"text","rect":[20,0,30,5],
        "text":"Total","field":"CANTIDAD","dataset":"frxdetalle","picture":"logo.jpg"})")
                                       << "";
    QTest::newRow("rectangle with a font")
        << QByteArray(R"({"kind":"rectangle","rect":[0,0,10,5],"font":{"size":30},
            "align":"right","wordWrap":true})")
        << "";
    // A see-through shade was written without its transparency.
    QTest::newRow("translucent fill")
        << QByteArray(R"({"kind":"rectangle","rect":[0,0,1,1],"fill":"#80ff0000"})") << "#80ff0000";
    // A negative frame or rounding was kept but written as none.
    QTest::newRow("negative frame")
        << QByteArray(R"({"kind":"rectangle","rect":[0,0,1,1],"frame":-2,"radius":-1})") << "";
}

void TestFuzzRegressions::ticketDesignReadsBackAsWritten()
{
    QFETCH(QByteArray, object);
    QFETCH(QString, written);
    const QByteArray json = R"({"name":"t","page":{"width":80,"height":200},"bands":[
        {"type":"pageHeader","height":5,"objects":[)"
                            + object + "]}]}";
    QString error;
    const auto read = ReportTemplate::fromJson(json, &error);
    QVERIFY2(read, qPrintable(error));
    const QByteArray saved = read->toJson();
    const auto again = ReportTemplate::fromJson(saved, &error);
    QVERIFY2(again, qPrintable(error));
    QCOMPARE(*again, *read);
    const ReportObject &o = again->bands.at(0).objects.at(0);
    QCOMPARE(o.fill.isValid() ? o.fill.name(QColor::HexArgb) : QString(), written);
}

void TestFuzzRegressions::textInTheWrongEncodingIsRefusedAtItsRow_data()
{
    QTest::addColumn<EncodingCase>("c");
    // A byte of another encoding was read as a replacement character and stored as such.
    QTest::newRow("csv Windows-1252 read as UTF-8")
        << EncodingCase{true,
                        "UTF-8",
                        "1;Yerba\n2;Caf\xe9\n3;Pan\n",
                        {"1|Yerba"},
                        "Fila 2: el texto no es válido en la codificación UTF-8"};
    // A sequence cut at a field's end ran into the next field.
    QTest::newRow("csv sequence cut at a field's end")
        << EncodingCase{true,
                        "UTF-8",
                        "1\xc3;Yerba\n",
                        {},
                        "Fila 1: el texto no es válido en la codificación UTF-8"};
    QTest::newRow("csv Windows-1252 as such")
        << EncodingCase{true, "Windows-1252", "1;Caf\xe9\n", {"1|Café"}, ""};
    QTest::newRow("csv UTF-8 as such") << EncodingCase{true, "UTF-8", "1;Ñandú\n", {"1|Ñandú"}, ""};
    QTest::newRow("fixed Windows-1252 read as UTF-8")
        << EncodingCase{false,
                        "UTF-8",
                        "001 PAN\n002 CAF\xc9\n",
                        {"001 PAN"},
                        "Fila 2: el texto no es válido en la codificación UTF-8"};
}

void TestFuzzRegressions::textInTheWrongEncodingIsRefusedAtItsRow()
{
    QFETCH(EncodingCase, c);
    QTemporaryDir dir;
    const QString path = dir.filePath("lista.txt");
    fixtures::writeText(path, c.content);
    ImportReader::TextOptions options;
    options.encoding = c.encoding;
    QString openError;
    const auto reader = (c.csv ? openCsv : openFixed)(path, options, &openError);
    QVERIFY2(reader, qPrintable(openError));
    QVERIFY(reader->open(QString()));
    QStringList rows;
    QVariantList row;
    while (reader->next(row)) {
        QStringList cells;
        for (const QVariant &cell : std::as_const(row))
            cells << cell.toString();
        rows << cells.join('|');
    }
    QCOMPARE(rows, c.read);
    QVERIFY2(c.error.isEmpty() ? reader->error().isEmpty() : reader->error().startsWith(c.error),
             qPrintable(reader->error()));
}

QTEST_MAIN(TestFuzzRegressions)
#include "test_fuzz_regressions.moc"
