/*
 * Tests the reports engine without windows or printers. It checks each built-in template's paper,
 * margins, band heights, datasets and object bounds, and that the template survives a JSON round
 * trip. It checks formatValue for each value kind and locale, and how prepareReport breaks a
 * 200-line invoice into pages and groups rows with sums from a JSON template. It also checks the
 * VAT, net and total constants loadSaleDocument gives for stored documents, and how TemplateEditor
 * clamps geometry and chooses an object's kind from its text. Helpers and kSpanish come from
 * documentfixture.
 */
#include "DocumentFixture.h"
#include "ReportEngine.h"
#include "SaleDocument.h"
#include "TemplateEditor.h"
#include "Templates.h"
#include "TestDatabase.h"

#include <QtTest>

using namespace reports;
using namespace documentfixture;

// The report engine, the shipped templates and their editing, without windows or printers.
class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    void builtInTemplates_data();
    void builtInTemplates();
    void valuesPrintInLocaleForm_data();
    void valuesPrintInLocaleForm();
    void longDocumentBreaksPages();
    void groupsAndSums();
    void vatIsContainedInTheTotal_data();
    void vatIsContainedInTheTotal();
    void editorKeepsObjectsInTheirBand_data();
    void editorKeepsObjectsInTheirBand();
    void editorTextMakesFieldOrText_data();
    void editorTextMakesFieldOrText();
};

void TestReportEngine::builtInTemplates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSizeF>("paper");
    QTest::addColumn<QList<double>>("heights"); // title, header, master, detail, summary, footer
    // The heights shared by the quote and the delivery note, with a 36 mm page header.
    const QList<double> a4{10, 36, 4, 7, 9, 43};
    // Invoices and the ticket have room for the fiscal data of an authorised document.
    const QList<double> invoice{10, 50, 4, 7, 9, 43};
    // The ticket is 100 mm wide. Its footer reads as 0 whether it is absent or has zero height,
    // since a missing band counts as 0 below.
    QTest::newRow("ticket") << "frxReport1" << QSizeF(100, 279.4)
                            << QList<double>{8, 42, 4, 8, 9, 0};
    QTest::newRow("factura A") << "FacturaA" << QSizeF(210, 297) << invoice;
    QTest::newRow("factura B") << "FacturaB" << QSizeF(210, 297) << invoice;
    QTest::newRow("presupuesto") << "presupuesto" << QSizeF(210, 297) << a4;
    QTest::newRow("remito") << "Remito" << QSizeF(210, 297) << a4;
}

void TestReportEngine::builtInTemplates()
{
    QFETCH(QString, name);
    QFETCH(QSizeF, paper);
    QFETCH(QList<double>, heights);
    QString error;
    const auto t = builtInTemplate(name, &error);
    QVERIFY2(t, qPrintable(error));
    QCOMPARE(t->paper, paper);
    QVERIFY(!t->landscape);
    // QMarginsF order: 3 mm left and right, 10 mm top and bottom.
    QCOMPARE(t->margins, QMarginsF(3, 10, 3, 10));
    const BandType types[] = {BandType::ReportTitle, BandType::PageHeader,    BandType::MasterData,
                              BandType::DetailData,  BandType::ReportSummary, BandType::PageFooter};
    for (int i = 0; i < 6; ++i) {
        const Band *b = t->band(types[i]);
        // A band the template lacks compares as height 0.
        QCOMPARE(b ? b->height : 0.0, heights[i]);
    }
    QCOMPARE(t->band(BandType::MasterData)->dataset, kCompanySet);
    QCOMPARE(t->band(BandType::DetailData)->dataset, kDocumentSet);
    // Every object stays inside the printable width and its band.
    for (const Band &b : t->bands) {
        for (const ReportObject &o : b.objects) {
            // The 1e-9 allowance absorbs floating-point error in sums of millimetres.
            QVERIFY2(o.rect.right() <= t->printableWidth() + 1e-9, qPrintable(o.displayText()));
            QVERIFY2(o.rect.bottom() <= b.height + 1e-9, qPrintable(o.displayText()));
        }
    }
    // Serialising and parsing back must give an equal template, so toJson keeps everything the
    // equality compares.
    const auto again = ReportTemplate::fromJson(t->toJson(), &error);
    QVERIFY2(again, qPrintable(error));
    QCOMPARE(*again, *t);
}

void TestReportEngine::valuesPrintInLocaleForm_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<FieldValue>("value");
    QTest::addColumn<QString>("text");
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    // Money units are hundredths: 123450 prints as 1234,50, with no group separator.
    QTest::newRow("money es") << kSpanish << FieldValue(Money::fromUnits(123450)) << "1234,50";
    QTest::newRow("money en") << en << FieldValue(Money::fromUnits(123450)) << "1234.50";
    QTest::newRow("negative") << kSpanish << FieldValue(Money::fromUnits(-5)) << "-0,05";
    // Quantity units are thousandths with trailing zeros dropped: 1500 is 1,5, 3000 is 3 and 125
    // is 0,125.
    QTest::newRow("weighed") << kSpanish << FieldValue(Quantity::fromUnits(1500)) << "1,5";
    QTest::newRow("weighed en") << en << FieldValue(Quantity::fromUnits(1500)) << "1.5";
    QTest::newRow("units") << kSpanish << FieldValue(Quantity::fromUnits(3000)) << "3";
    QTest::newRow("grams") << kSpanish << FieldValue(Quantity::fromUnits(125)) << "0,125";
    // Rate units are hundredths: 1050 prints as 10,5.
    QTest::newRow("rate") << kSpanish << FieldValue(Rate::fromUnits(1050)) << "10,5";
    // Whatever the locale, a date has its four-digit year.
    QTest::newRow("date") << QLocale::c() << FieldValue(QDate(2026, 3, 14)) << "14/03/2026";
    // An empty FieldValue prints as an empty string.
    QTest::newRow("null") << kSpanish << FieldValue() << "";
}

void TestReportEngine::valuesPrintInLocaleForm()
{
    QFETCH(QLocale, locale);
    QFETCH(FieldValue, value);
    QFETCH(QString, text);
    QCOMPARE(formatValue(value, locale), text);
}

void TestReportEngine::longDocumentBreaksPages()
{
    // Passing nullptr skips the error text.
    const auto layout = builtInTemplate(QStringLiteral("FacturaA"), nullptr);
    QVERIFY(layout);
    ReportData data = saleDocumentShape();
    // Two hundred detail rows of seven values each, with the description as the sixth.
    for (int i = 1; i <= 200; ++i)
        data.sets[0].rows.append({Money::fromUnits(100), Quantity::fromUnits(1000),
                                  Money::fromUnits(100), Rate::fromUnits(2100),
                                  Money::fromUnits(17), QStringLiteral("ARTICULO %1").arg(i),
                                  QStringLiteral("C%1").arg(i)});
    // 200 lines of 1,00 each make the TOTAL of 200,00.
    data.sets[0].constants[QStringLiteral("TOTAL")] = Money::fromUnits(20000);
    // The single company row that the master band prints.
    data.sets[1].rows.append({QStringLiteral("TIENDA"), {}, {}, {}, {}, {}});
    const PreparedReport report = prepareReport(*layout, data, kSpanish);

    // Measured within the printable height, so every other band must end at or above the footer's
    // top.
    const double footerTop = layout->printableHeight() - layout->band(BandType::PageFooter)->height;
    QStringList printed;
    for (int p = 0; p < report.pages.size(); ++p) {
        const PreparedPage &page = report.pages[p];
        QList<BandType> kinds;
        for (const PreparedBand &b : page.bands) {
            const Band &band = layout->bands[b.band];
            kinds.append(band.type);
            if (band.type != BandType::PageFooter)
                QVERIFY2(b.top + band.height <= footerTop + 1e-9, "a band runs into the footer");
            // The detail band's second text holds the article description.
            if (band.type == BandType::DetailData)
                printed.append(b.texts[1]);
        }
        // Each page starts with the title on page 0 or the page header elsewhere, holds one page
        // header, and ends with the footer. The title appears only on the first page and the
        // summary only on the last.
        QCOMPARE(kinds.count(BandType::ReportTitle), p == 0 ? 1 : 0);
        QCOMPARE(kinds.first(), p == 0 ? BandType::ReportTitle : BandType::PageHeader);
        QCOMPARE(kinds.count(BandType::PageHeader), 1);
        QCOMPARE(kinds.last(), BandType::PageFooter);
        QCOMPARE(kinds.count(BandType::ReportSummary), p == report.pages.size() - 1 ? 1 : 0);
    }
    // Two hundred 7 mm rows need several pages once header and footer take their space.
    QVERIFY(report.pages.size() >= 5);
    // Together with the first and last checks, every row prints once and in order across the page
    // breaks.
    QCOMPARE(printed.size(), 200);
    QCOMPARE(printed.first(), QStringLiteral("ARTICULO 1"));
    QCOMPARE(printed.last(), QStringLiteral("ARTICULO 200"));
}

void TestReportEngine::groupsAndSums()
{
    // A landscape report of sales grouped by category, with group and report totals.
    const QByteArray json = R"({
      "name": "ventas", "page": {"width": 210, "height": 297, "orientation": "landscape"},
      "bands": [
        {"type": "groupHeader", "height": 6, "condition": "ventas.RUBRO",
         "objects": [{"kind": "text", "rect": [0, 0, 100, 6],
                      "text": "Rubro [ventas.RUBRO]"}]},
        {"type": "detailData", "height": 5, "dataset": "ventas",
         "objects": [{"kind": "field", "rect": [0, 0, 50, 5],
                      "dataset": "ventas", "field": "IMPORTE"}]},
        {"type": "groupFooter", "height": 6,
         "objects": [{"kind": "text", "rect": [0, 0, 100, 6],
                      "text": "Subtotal [SUM(ventas.IMPORTE)]"}]},
        {"type": "reportSummary", "height": 6,
         "objects": [{"kind": "text", "rect": [0, 0, 100, 6],
                      "text": "Total [SUM(ventas.IMPORTE)] [otro.X]"}]}
      ]})";
    QString error;
    const auto layout = ReportTemplate::fromJson(json, &error);
    QVERIFY2(layout, qPrintable(error));
    // Landscape swaps the declared 210 x 297 into a 297 mm wide page.
    QCOMPARE(layout->pageSize(), QSizeF(297, 210));
    DataSet sales{
        QStringLiteral("ventas"), {QStringLiteral("RUBRO"), QStringLiteral("IMPORTE")}, {}, {}};
    // Rows arrive grouped by RUBRO, and each change of RUBRO starts a new group header.
    for (const auto &[category, cents] : {std::pair{"BEBIDAS", 150},
                                          {"BEBIDAS", 250},
                                          {"LACTEOS", 1001},
                                          {"VARIOS", 1},
                                          {"VARIOS", 2}})
        sales.rows.append({QString::fromLatin1(category), Money::fromUnits(cents)});
    // prepareReport receives only the ventas dataset; otro is not given.
    const PreparedReport report = prepareReport(*layout, ReportData{{sales}}, kSpanish);
    QStringList lines;
    // Only the first page's bands are read, and only the first text of each.
    for (const PreparedBand &b : report.pages.value(0).bands)
        lines.append(b.texts.value(0));
    // Each subtotal covers its own group: 1,50 + 2,50 = 4,00 and 0,01 + 0,02 = 0,03. The total is
    // 4,00 + 10,01 + 0,03 = 14,04. [otro.X] names no given dataset and prints as typed.
    QCOMPARE(lines, (QStringList{"Rubro BEBIDAS", "1,50", "2,50", "Subtotal 4,00", "Rubro LACTEOS",
                                 "10,01", "Subtotal 10,01", "Rubro VARIOS", "0,01", "0,02",
                                 "Subtotal 0,03", "Total 14,04 [otro.X]"}));
}

void TestReportEngine::vatIsContainedInTheTotal_data()
{
    QTest::addColumn<QList<Line>>("lines");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("vat");
    // Each line's VAT is its amount x rate / (100 + rate), rounded half away from zero.
    QTest::newRow("121 at 21") << QList<Line>{{0, "A", "1", "121.00", "21.00"}} << "121.00"
                               << "21.00";
    // Per line, 1.00 x 21 / 121 = 0.1736 rounds to 0.17, and 3 x 0.17 = 0.51. Working from the
    // 3.00 total would give 0.52 instead.
    QTest::newRow("each line rounded") << QList<Line>{{0, "A", "1", "1.00", "0.17"},
                                                      {0, "B", "1", "1.00", "0.17"},
                                                      {0, "C", "1", "1.00", "0.17"}}
                                       << "3.00"
                                       << "0.51"; // 3 x 0.1736
    // A is 30.00 at 21%, giving 5.21. B is 99.99 x 10.5 / 110.5 = 9.5014, giving 9.50. C at rate 0
    // adds nothing. The amounts 30 + 99.99 + 10 make 139.99.
    QTest::newRow("rates mixed") << QList<Line>{{0, "A", "3", "10.00", "1.74"},
                                                {0, "B", "1", "99.99", "9.50", "10.5"},
                                                {0, "C", "2", "5.00", "0", "0"}}
                                 << "139.99"
                                 << "14.71"; // 5.21 + 9.50 + 0
    // 0.125 x 7999.00 = 999.875; the VAT on the stored 999.88 is 999.88 x 21 / 121 = 173.53.
    QTest::newRow("weighed") << QList<Line>{{0, "A", "0.125", "7999.00", "1388.26"}} << "999.88"
                             << "173.53"; // 999.875 stored as 999.88
    // The returned line's -100.00 gives -17.3553, rounded away from zero to -17.36. It offsets the
    // 34.71 from 200.00, leaving 17.35, one cent below the 17.36 worked from the 100.00 total.
    QTest::newRow("return line") << QList<Line>{{0, "A", "2", "100.00", "17.36"},
                                                {0, "A", "-1", "100.00", "17.36"}}
                                 << "100.00"
                                 << "17.35"; // 34.71 - 17.36
}

void TestReportEngine::vatIsContainedInTheTotal()
{
    QFETCH(QList<Line>, lines);
    QFETCH(QString, total);
    QFETCH(QString, vat);
    TestDatabase t;
    // storeDocument returns the id that loadSaleDocument reads the document back by.
    const int idf = storeDocument(t.dm.DB, "A", 1, 1, 1, total.toUtf8().constData(), lines);
    const ReportData data = loadSaleDocument(t.dm.DB, "A", idf);
    const auto &c = data.sets[0].constants;
    const Money tax = std::get<Money>(c.value("IMPUESTOS"));
    const Money net = std::get<Money>(c.value("NETO"));
    QCOMPARE(tax, *Money::parse(vat, QLocale::c()));
    // Net plus tax must give back the total exactly, both the loaded TOTAL constant and the stored
    // total, with no cent lost to the per-line rounding.
    QCOMPARE(net + tax, std::get<Money>(c.value("TOTAL")));
    QCOMPARE(net + tax, *Money::parse(total, QLocale::c()));
}

void TestReportEngine::editorKeepsObjectsInTheirBand_data()
{
    // The ticket's title band: 94 mm wide, 8 mm high.
    QTest::addColumn<QRectF>("asked");
    QTest::addColumn<QRectF>("got");
    QTest::newRow("inside") << QRectF(10, 1, 30, 5) << QRectF(10, 1, 30, 5);
    QTest::newRow("off the top left") << QRectF(-5, -3, 20, 4) << QRectF(0, 0, 20, 4);
    // 90 + 20 runs past 94, so x becomes 74; 6 + 4 runs past 8, so y becomes 4. The size is kept.
    QTest::newRow("off the bottom right") << QRectF(90, 6, 20, 4) << QRectF(74, 4, 20, 4);
    // A rectangle larger than the band is cut to the band, 94 x 8 at its origin.
    QTest::newRow("larger than the band") << QRectF(3, 0, 200, 50) << QRectF(0, 0, 94, 8);
    // Width and height are raised to at least 1 mm.
    QTest::newRow("too small to grab") << QRectF(10, 2, 0.2, 0) << QRectF(10, 2, 1, 1);
    // Each edge value is rounded to a tenth of a millimetre: 10.04 to 10, 2.06 to 2.1, 30.01 to
    // 30, 4.44 to 4.4.
    QTest::newRow("tenths") << QRectF(10.04, 2.06, 30.01, 4.44) << QRectF(10, 2.1, 30, 4.4);
}

void TestReportEngine::editorKeepsObjectsInTheirBand()
{
    QFETCH(QRectF, asked);
    QFETCH(QRectF, got);
    // A fresh editor starts unmodified; setGeometry returns the rectangle actually applied and
    // marks the editor modified.
    TemplateEditor editor(builtInTicket());
    const ObjectRef title = findObject(editor.layout(), "[frxEMPRESA.NOMBRE]");
    // Band 0 is the ticket's title band, whose size the rows above assume.
    QCOMPARE(title.band, 0);
    QVERIFY(!editor.isModified());
    QCOMPARE(editor.setGeometry(title, asked), got);
    QCOMPARE(editor.object(title)->rect, got);
    QVERIFY(editor.isModified());
}

void TestReportEngine::editorTextMakesFieldOrText_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<ObjectKind>("kind");
    // Text that is a single bracketed field, even with spaces around it, becomes a DataField.
    // Anything else typed around the field makes it Text.
    QTest::newRow("text to field") << "TOTAL"
                                   << "[frxultdoc.IMPUESTOS]" << ObjectKind::DataField;
    QTest::newRow("field to text") << "[frxultdoc.TOTAL]"
                                   << "$ [frxultdoc.TOTAL]" << ObjectKind::Text;
    QTest::newRow("field to field") << "[frxultdoc.TOTAL]"
                                    << " [frxEMPRESA.WEB] " << ObjectKind::DataField;
    QTest::newRow("text to text") << "TOTAL"
                                  << "TOTAL A PAGAR" << ObjectKind::Text;
}

void TestReportEngine::editorTextMakesFieldOrText()
{
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(ObjectKind, kind);
    TemplateEditor editor(builtInTicket());
    const ObjectRef ref = findObject(editor.layout(), start);
    QVERIFY(ref.isValid());
    editor.setText(ref, typed);
    QCOMPARE(editor.object(ref)->kind, kind);
    // The object displays the typed text with outer spaces trimmed.
    QCOMPARE(editor.object(ref)->displayText(), typed.trimmed());
}

QTEST_MAIN(TestReportEngine)
#include "test_report_engine.moc"
