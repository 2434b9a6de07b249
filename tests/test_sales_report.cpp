/*
 * Drives SalesReport against a test database and checks what each selection lists, its totals, the
 * day summary and the pages built from a listing. Each test builds its own TestDatabase and fills
 * it with seed or storePaidDay, so no test sees another's rows. It then loads a SalesListing
 * through SalesReport::load and reads its cells through formatValue in the C locale, so amounts
 * compare as text such as "1750.50". Some listings go on to prepareSalesReport and writePdf. Their
 * PDF text, read back with pdftotext, is matched by patterns that accept either decimal separator
 * and an optional thousands dot. Refused input is checked through the problem text that load fills
 * in when it returns no listing.
 */
#include "DbError.h"
#include "DocumentKinds.h"
#include "PdfText.h"
#include "ReportEngine.h"
#include "SalesFixture.h"
#include "SalesPages.h"
#include "SalesReport.h"
#include "Sql.h"
#include "TestDatabase.h"
#include "TestTables.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace reports;
using testdb::run;
using testdb::scalar;
using namespace salesfixture;

namespace {

// Formats one cell in the C locale, so money reads with a point and no grouping, as in "1200.50".
// row must be within lines.rows.
QString cell(const SalesListing &l, int row, SalesColumn column)
{
    return formatValue(l.lines.rows[row][column], QLocale::c());
}

// Gives one entry for every row, in listing order. An empty listing gives an empty list.
QStringList column(const SalesListing &l, SalesColumn c)
{
    QStringList out;
    for (int row = 0; row < l.lines.rows.size(); ++row)
        out << cell(l, row, c);
    return out;
}

} // namespace

// Opening a listing: what each selection lists, its totals and the day summary.
class TestSalesReport : public QObject
{
    Q_OBJECT

private slots:
    void documentKindsMatchLettersExactly();
    void selections_data();
    void selections();
    void dateReportLinesInOrderAndWhole();
    void rowsByNumberWhateverTheStoringOrder();
    void totalsEqualStoredDocuments();
    void badInput_data();
    void badInput();
    void companyRows_data();
    void companyRows();
    void daySummary();
    void daySectionsReconcile_data();
    void daySectionsReconcile();
    void dayReportOnPaper();
    void dayWithoutSales();
    void databaseGone();
    void pdfShowsTitleRowsAndTotal();
};

void TestSalesReport::documentKindsMatchLettersExactly()
{
    // The letters come in table order. The window's letter box and the message for an unknown
    // letter list them in the same order.
    QCOMPARE(documentKindTable::letters(), QStringList({"A", "B", "C", "P", "R", "NC", "ND"}));
    // find returns a pointer that is null for an unknown letter. A credit note has no destination
    // and no template, while C names its template.
    QCOMPARE(documentKindTable::find("NC")->destination, Destination::None);
    QVERIFY(documentKindTable::find("NC")->templateName.isEmpty());
    QCOMPARE(documentKindTable::find("C")->templateName, QStringLiteral("frxReport1"));
    // "N" and "C " name no kind: the old matching by the first character printed them.
    QVERIFY(!documentKindTable::find("N"));
    QVERIFY(!documentKindTable::find("C "));
    // Lookup here is exact and case-sensitive. Lowercase and spaces are accepted only where the
    // request text is tidied first, as in the " c " row of selections.
    QVERIFY(!documentKindTable::find("c"));
}

void TestSalesReport::selections_data()
{
    QTest::addColumn<SalesRequest>("request"); // with a period, to the day after
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("subtitle");

    // Every request built here ends its period the day after kDay. With the period on, a row
    // covers kDay and the next day and so takes in document 105.
    const auto ask = [](SalesSelection selection, const char *text, bool period) {
        return requestFor(selection, QString::fromUtf8(text), period, kDay.addDays(1));
    };
    const SalesSelection date = SalesSelection::Date, op = SalesSelection::Operator,
                         cat = SalesSelection::Category, letter = SalesSelection::Letter;
    // Without a period only kDay is listed: 300 + 300 + 50 + 1200.50 + 30 - 150 + 20 = 1750.50,
    // with the credit note 103 counted negative. Document 100, of the day before, is left out.
    QTest::newRow("date") << ask(date, "", false)
                          << QStringList{"101", "101", "101", "102", "102", "103", "104"}
                          << "1750.50"
                          << "VENTAS POR FECHA 14/03/2026";
    QTest::newRow("date, period of two days")
        << ask(date, "", true)
        << QStringList{"101", "101", "101", "102", "102", "103", "104", "105"} << "1900.50"
        << "VENTAS POR FECHA DEL 14/03/2026 AL 15/03/2026";
    // With no period an operator row ignores the date. ANA's 650.00 is 101's 650.00, less 103's
    // 150.00, plus 105's 150.00.
    QTest::newRow("operator, all dates")
        << ask(op, "ANA", false) << QStringList{"101", "101", "101", "103", "105"} << "650.00"
        << "OPERADOR ANA";
    QTest::newRow("operator, period")
        << ask(op, "BETO", true) << QStringList{"102", "102"} << "1230.50"
        << "OPERADOR BETO DEL 14/03/2026 AL 15/03/2026";
    // ALMACÉN's 2431.00 is 100's 1200.50 plus 102's two lines, 1200.50 + 30.00. A line whose
    // article is deleted still counts under its category.
    QTest::newRow("category with a deleted article")
        << ask(cat, "ALMACÉN", false) << QStringList{"100", "102", "102"} << "2431.00"
        << "RUBRO ALMACÉN";
    QTest::newRow("category, manual line named after it")
        << ask(cat, "VARIOS", false) << QStringList{"101"} << "50.00"
        << "RUBRO VARIOS";
    // Both identical 300.00 lines of 101 stay. With 103's -150.00 and 105's 150.00 they make
    // 600.00.
    QTest::newRow("category, identical lines twice")
        << ask(cat, "BEBIDAS", false) << QStringList{"101", "101", "103", "105"} << "600.00"
        << "RUBRO BEBIDAS";
    // 1870.50 is 100's 1200.50 plus 101's 650.00 plus 104's 20.00.
    QTest::newRow("letter with manual lines")
        << ask(letter, "C", false) << QStringList{"100", "101", "101", "101", "104"} << "1870.50"
        << "LETRA DOCUMENTO C";
    // Spaces and lowercase are dropped before lookup, so " c " gives the same rows and subtitle as
    // "C".
    QTest::newRow("letter typed in small letters")
        << ask(letter, " c ", false) << QStringList{"100", "101", "101", "101", "104"} << "1870.50"
        << "LETRA DOCUMENTO C";
    QTest::newRow("credit notes, not offered by the old list")
        << ask(letter, "NC", false) << QStringList{"103"} << "-150.00"
        << "LETRA DOCUMENTO NC";
    QTest::newRow("letter, period") << ask(letter, "B", true) << QStringList{"105"} << "150.00"
                                    << "LETRA DOCUMENTO B DEL 14/03/2026 AL 15/03/2026";
}

void TestSalesReport::selections()
{
    QFETCH(SalesRequest, request);
    QFETCH(QStringList, numbers);
    QFETCH(QString, total);
    QFETCH(QString, subtitle);
    // Each data row gets a fresh database, so the rows share no state.
    TestDatabase t;
    seed(t.dm.DB);
    QString problem;
    const auto listing = SalesReport(t.dm.DB).load(request, &problem);
    QVERIFY2(listing, qPrintable(problem));
    QCOMPARE(column(*listing, ColNumero), numbers);
    QCOMPARE(listing->total.toString(QLocale::c()), total);
    QCOMPARE(listing->subtitle, subtitle);
    // Only a date selection carries the day summary. Every other selection leaves it empty.
    QCOMPARE(listing->summary.has_value(), request.selection == SalesSelection::Date);
}

void TestSalesReport::dateReportLinesInOrderAndWhole()
{
    TestDatabase t;
    seed(t.dm.DB);
    const auto l = SalesReport(t.dm.DB).load(requestFor(SalesSelection::Date), nullptr);
    QVERIFY(l);
    QCOMPARE(column(*l, ColDescripcion),
             QStringList({"GASEOSA COLA", "GASEOSA COLA", "VARIOS", "YERBA MATE",
                          "ACEITE DE GIRASOL", "GASEOSA COLA", "PROPINA"}));
    // Each line its own amount, not the document's total; the credit note's taken off.
    QCOMPARE(column(*l, ColSubtotal),
             QStringList({"300.00", "300.00", "50.00", "1200.50", "30.00", "-150.00", "20.00"}));
    QCOMPARE(column(*l, ColLetra), QStringList({"C", "C", "C", "A", "A", "NC", "C"}));
    QCOMPARE(column(*l, ColCantidad), QStringList({"2", "2", "1", "1", "3", "1", "1"}));
    // A line with no category shows an empty cell here, while the summary groups it as "(sin
    // rubro)".
    QCOMPARE(column(*l, ColRubro),
             QStringList({"BEBIDAS", "BEBIDAS", "VARIOS", "ALMACÉN", "ALMACÉN", "BEBIDAS", ""}));
    QCOMPARE(column(*l, ColCodigo),
             QStringList({"7790011", "7790011", "", "7790012", "", "7790011", ""}));
    // Document 104's line shows no operator and no client. The summary groups it as "(operador
    // borrado)".
    QCOMPARE(column(*l, ColOperador),
             QStringList({"ANA", "ANA", "ANA", "BETO", "BETO", "ANA", ""}));
    QCOMPARE(column(*l, ColCliente),
             QStringList({"CONSUMIDOR FINAL", "CONSUMIDOR FINAL", "CONSUMIDOR FINAL", "PÉREZ",
                          "PÉREZ", "CONSUMIDOR FINAL", ""}));
    // Dates print day, month, year.
    QCOMPARE(cell(*l, 0, ColFecha), QString("14/03/2026"));
}

void TestSalesReport::rowsByNumberWhateverTheStoringOrder()
{
    TestDatabase t;
    seed(t.dm.DB);
    // A document numbered before the others but stored after them, as a second register may.
    run(t.dm.DB,
        "INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, ID_CLIENTE, LETRA, TOTAL, HORA, "
        "ID_OPERADOR) VALUES (0, 50, :F, 1, 'C', 3, '20:00', 2)",
        {{":F", kDay}});
    // SEGUNDA is stored before PRIMERA, so an alphabetical order would put them the other way
    // round.
    for (const char *text : {"SEGUNDA", "PRIMERA"}) {
        run(t.dm.DB,
            "INSERT INTO DETALLE_DOC (IDD, IDFAC, IDART, CANTIDAD, PRECIO_VTA, IVA, "
            "IDRUB, DESCRIPCION) VALUES (0, (SELECT IDF FROM DOCUMENTOS WHERE NUMERO = "
            "50), 0, 1, 1.5, 21, 0, :D)",
            {{":D", QString::fromLatin1(text)}});
    }
    const auto l = SalesReport(t.dm.DB).load(requestFor(SalesSelection::Date), nullptr);
    QVERIFY(l);
    // Document 50 was stored last but comes first, because rows are ordered by document number,
    // not by storing order.
    QCOMPARE(column(*l, ColNumero),
             QStringList({"50", "50", "101", "101", "101", "102", "102", "103", "104"}));
    // Within one document, the lines keep the order in which they were stored.
    QCOMPARE(column(*l, ColDescripcion).mid(0, 2), QStringList({"SEGUNDA", "PRIMERA"}));
}

void TestSalesReport::totalsEqualStoredDocuments()
{
    TestDatabase t;
    seed(t.dm.DB);
    const SalesReport report(t.dm.DB);
    // The listing and the summary both add up the takings, with the day's credit note of 150,00
    // taken off instead of added: the same figure the documents' totals give.
    const QMap<int, Money> takings{{-1, m("1200.50")}, {0, m("1750.50")}, {1, m("150.00")}};
    // Covers the day before, kDay and the day after. The map keys count days from kDay, so -1 is
    // the day before, whose 1200.50 is document 100 alone.
    for (QDate day = kDay.addDays(-1); day <= kDay.addDays(1); day = day.addDays(1)) {
        SalesRequest r = requestFor(SalesSelection::Date);
        r.date = day;
        const auto l = report.load(r, nullptr);
        QVERIFY(l);
        // The stored figure negates credit notes in SQL, the same rule the listing keeps. The
        // double SUM is turned back into Money so the two compare exactly.
        const Money stored = Money::fromDouble(
            scalar(t.dm.DB,
                   "SELECT SUM(IIF(LETRA = 'NC', -TOTAL, TOTAL)) FROM DOCUMENTOS WHERE FECHA = :F",
                   {{":F", day}})
                .toDouble());
        QCOMPARE(l->total, stored);
        // summary is used without a check because every date listing carries one.
        QCOMPARE(l->summary->documentsTotal, takings.value(int(kDay.daysTo(day))));
    }
}

void TestSalesReport::badInput_data()
{
    QTest::addColumn<int>("selection");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reversedPeriod");
    QTest::addColumn<QString>("message");
    QTest::newRow("operator nobody has") << int(SalesSelection::Operator) << "NADIE" << false
                                         << "No hay ningún operador con el nombre «NADIE».";
    QTest::newRow("category not in the list")
        << int(SalesSelection::Category) << "PANADERIA" << false << "El rubro ingresado no existe";
    QTest::newRow("letter not in the table")
        << int(SalesSelection::Letter) << "X" << false
        << "«X» no es una letra de documento. Las letras son: A, B, C, P, R, NC, ND.";
    // Only this row turns the period on. Its end is the day before kDay, so the period runs
    // backwards.
    QTest::newRow("period backwards")
        << int(SalesSelection::Date) << "" << true
        << "El período no es válido: la fecha «Desde» debe ser anterior o igual a la fecha "
           "«Hasta».";
}

void TestSalesReport::badInput()
{
    QFETCH(int, selection);
    QFETCH(QString, text);
    QFETCH(bool, reversedPeriod);
    QFETCH(QString, message);
    TestDatabase t;
    seed(t.dm.DB);
    // The period end, the day before kDay, matters only when reversedPeriod switches the period
    // on.
    const SalesRequest r = requestFor(SalesSelection(selection), text, reversedPeriod,
                                      kDay.addDays(-1));
    QString problem;
    // Refused input gives no listing, and problem holds the text exactly as the user is shown it.
    QVERIFY(!SalesReport(t.dm.DB).load(r, &problem));
    QCOMPARE(problem, message);
}

void TestSalesReport::companyRows_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("shop");
    // A second company row does not take the place of the first, so the shop name still comes from
    // the first row.
    QTest::newRow("second company row") << "INSERT INTO EMPRESA (NOMBRE) VALUES ('OTRA SUCURSAL')"
                                        << "MI COMERCIO";
    // With the table emptied, the listing still has one company row, and its name formats as an
    // empty string.
    QTest::newRow("no company row") << "DELETE FROM EMPRESA"
                                    << "";
}

void TestSalesReport::companyRows()
{
    QFETCH(QString, change);
    QFETCH(QString, shop);
    TestDatabase t;
    seed(t.dm.DB);
    run(t.dm.DB, change);
    const auto l = SalesReport(t.dm.DB).load(requestFor(SalesSelection::Date), nullptr);
    QVERIFY(l);
    // Company rows never change the lines: kDay's seven lines remain either way.
    QCOMPARE(l->lines.rows.size(), 7);
    QCOMPARE(l->company.rows.size(), 1);
    QCOMPARE(formatValue(l->company.value(0, "NOMBRE")), shop);
    QString error;
    // A null image is accepted as the chart, and the report is still prepared.
    const auto report = prepareSalesReport(*l, QImage(), &error);
    QVERIFY2(report, qPrintable(error));
    // The listing page and the summary page, each line printed once.
    QCOMPARE(report->pages.size(), 2);
    int details = 0;
    // Counts the detail bands on the first page through the layout band each prepared band points
    // to. Each bool adds 0 or 1.
    for (const PreparedBand &b : report->pages[0].bands)
        details += report->layout.bands[b.band].type == BandType::DetailData;
    QCOMPARE(details, 7);
}

void TestSalesReport::daySummary()
{
    TestDatabase t;
    seed(t.dm.DB);
    const auto l = SalesReport(t.dm.DB).load(requestFor(SalesSelection::Date), nullptr);
    QVERIFY(l && l->summary);
    const DaySummary &s = *l->summary;
    // The count is checked against a plain COUNT of the day's stored documents.
    QCOMPARE(s.documents,
             scalar(t.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS WHERE FECHA = :F", {{":F", kDay}})
                 .toLongLong());
    // The summary spans the day's lowest and highest document numbers, 101 to 104.
    QCOMPARE(s.firstNumber, 101);
    QCOMPARE(s.lastNumber, 104);
    // Renders each Amount as its name, count and amount in the C locale, so a whole group compares
    // at once.
    auto amounts = [](const QList<Amount> &list) {
        QStringList out;
        for (const Amount &a : list)
            out << QStringLiteral("%1 %2 %3")
                       .arg(a.name)
                       .arg(a.count)
                       .arg(a.amount.toString(QLocale::c()));
        return out;
    };
    // The credit note of 150,00 (ANA, 12 h, BEBIDAS, 21 %) takes its amount off every figure.
    QCOMPARE(amounts(s.byLetter), QStringList({"A 1 1230.50", "C 2 670.00", "NC 1 -150.00"}));
    // ANA's 500.00 is 650.00 less the credit note's 150.00, over her two documents 101 and 103.
    QCOMPARE(amounts(s.byOperator),
             QStringList({"(operador borrado) 1 20.00", "ANA 2 500.00", "BETO 1 1230.50"}));
    // VAT contained, rounded line by line: 1200,50 at 10,5 % holds 114,07; the 21 % lines
    // 300 + 300 + 50 + 30 - 150 + 20 hold 52,07 + 52,07 + 8,68 + 5,21 - 26,03 + 3,47.
    QCOMPARE(s.byRate.size(), 2);
    QCOMPARE(s.byRate[0].rate, Rate::fromUnits(1050));
    QCOMPARE(s.byRate[0].amount, m("1200.50"));
    QCOMPARE(s.byRate[0].vat, m("114.07"));
    // net is amount less vat: 1200.50 - 114.07 = 1086.43.
    QCOMPARE(s.byRate[0].net, m("1086.43"));
    // The 21 % group adds 300 + 300 + 50 + 30 - 150 + 20 = 550.00. Its vat sums the per-line
    // figures to 95.47, and its net is 550.00 - 95.47 = 454.53.
    QCOMPARE(s.byRate[1].amount, m("550.00"));
    QCOMPARE(s.byRate[1].vat, m("95.47"));
    QCOMPARE(s.byRate[1].net, m("454.53"));
    QCOMPARE(s.manual.count, 2);
    QCOMPARE(s.manual.amount, m("70.00"));
    // byHour is indexed by hour of the day. Each document's amount lands in its hour, so the
    // credit note makes hour 12 negative.
    QCOMPARE(s.byHour[9], m("650.00"));
    QCOMPARE(s.byHour[11], m("1230.50"));
    QCOMPARE(s.byHour[12], m("-150.00"));
    QCOMPARE(s.byHour[18], m("20.00"));
    // BEBIDAS nets 300 + 300 - 150 = 450.00 over three lines. The line with no category comes
    // last, as "(sin rubro)".
    QCOMPARE(amounts(s.byCategory), QStringList({"ALMACÉN 2 1230.50", "BEBIDAS 3 450.00",
                                                 "VARIOS 1 50.00", "(sin rubro) 1 20.00"}));
}

void TestSalesReport::daySectionsReconcile_data()
{
    QTest::addColumn<PaidDay>("day");
    QTest::addColumn<QString>("total");        // the documents' total: the takings
    QTest::addColumn<QStringList>("methods");  // "Por medio de pago", as the page lists it
    QTest::addColumn<QStringList>("receipts"); // "Cobros de cuentas corrientes"
    QTest::addColumn<QStringList>("rates");    // "Por tasa de IVA"
    // These are the payment method codes given to storePaidDay. The expected rows name them by the
    // labels the page prints.
    const int cash = 1, debit = 2, transfer = 4, account = 6;
    // The total is 1000 - 150 + 500 = 1350.00. The cash given back for the credit note leaves
    // Efectivo at 1000 - 150 = 850.00 over two documents.
    QTest::newRow("a credit note gives cash back")
        << PaidDay{{},
                   {{1, "C", {"1000.00"}, {{cash, "1000.00"}}},
                    {2, "NC", {"150.00"}, {{cash, "150.00"}}},
                    {3, "B", {"300.00", "200.00"}, {{debit, "500.00"}}}},
                   {}}
        << "1350.00" << QStringList{"Efectivo 2 850.00", "Tarjeta de débito 1 500.00"}
        << QStringList{} << QStringList{"IVA 21 %  1350.00"};
    // 830.00 paid with 1000.00 in cash lists the cash received plus a separate negative change
    // line. The methods therefore still add up to 1000 + 200 - 170 = 1030.00, while the 800.00 of
    // account receipts stays out of that sum.
    QTest::newRow("change and payments on account")
        << PaidDay{{},
                   {{1, "C", {"830.00"}, {{cash, "1000.00"}}, "170.00"},
                    {2, "C", {"200.00"}, {{account, "200.00"}}}},
                   {{cash, "500.00"}, {transfer, "300.00"}}}
        << "1030.00"
        << QStringList{"Efectivo 1 1000.00", "Cuenta corriente 1 200.00",
                       "Vuelto entregado 1 -170.00"}
        << QStringList{"Efectivo 1 500.00", "Transferencia 1 300.00"}
        << QStringList{"IVA 21 %  1030.00"};
    // The A document's 1210.50 is paid as 700 + 600 less 89.50 of change. P and R have lines but
    // no payments and add nothing, so the total is 1210.50 + 100.00 = 1310.50 and cash is 600 +
    // 100 = 700.00.
    QTest::newRow("mixed methods, kinds that take no money")
        << PaidDay{{},
                   {{1, "A", {"1000.00", "210.50"}, {{debit, "700.00"}, {cash, "600.00"}}, "89.50"},
                    {2, "P", {"999.00"}, {}},
                    {3, "R", {"50.00"}, {}},
                    {4, "ND", {"100.00"}, {{cash, "100.00"}}}},
                   {}}
        << "1310.50"
        << QStringList{"Efectivo 2 700.00", "Tarjeta de débito 1 700.00",
                       "Vuelto entregado 1 -89.50"}
        << QStringList{} << QStringList{"IVA 21 %  1310.50"};
    // For this shop the rate section holds a single line for C documents without VAT: 1210 + 100 -
    // 110 = 1200.00 over three documents.
    QTest::newRow("a Monotributo shop's documents carry no VAT")
        << PaidDay{"Monotributo",
                   {{1, "C", {"1210.00"}, {{cash, "1210.00"}}, "0", 11},
                    {2, "C", {"100.00"}, {{cash, "100.00"}}},
                    {3, "NC", {"110.00"}, {{cash, "110.00"}}, "0", 13}},
                   {}}
        << "1200.00" << QStringList{"Efectivo 3 1200.00"} << QStringList{}
        << QStringList{"Comprobantes C (sin IVA) 3 1200.00"};
}

void TestSalesReport::daySectionsReconcile()
{
    QFETCH(PaidDay, day);
    QFETCH(QString, total);
    QFETCH(QStringList, methods);
    QFETCH(QStringList, receipts);
    QFETCH(QStringList, rates);
    TestDatabase t;
    // Stores only this row's day, without seed, so every document listed belongs to the row.
    storePaidDay(t.dm.DB, day);
    const auto l = SalesReport(t.dm.DB).load(requestFor(SalesSelection::Date), nullptr);
    QVERIFY(l && l->summary);

    // The listing: each line with its document, what it adds to the takings, and its total.
    QCOMPARE(l->total.toString(QLocale::c()), total);
    QCOMPARE(l->summary->documentsTotal.toString(QLocale::c()), total);
    Money lines;
    for (int row = 0; row < l->lines.rows.size(); ++row) {
        // Subtotals are kept as Money in the row, so they add up exactly before any formatting.
        lines += std::get<Money>(l->lines.rows[row][ColSubtotal]);
        const QString letter = cell(*l, row, ColLetra);
        QVERIFY(!letter.isEmpty());
        // Only credit-note lines start with a minus sign. A line that adds nothing, such as a
        // quotation's, reads 0.00.
        QCOMPARE(cell(*l, row, ColSubtotal).startsWith(u'-'), letter == u"NC");
    }
    QCOMPARE(lines.toString(QLocale::c()), total);

    // Every section of the summary page adds up to the documents' total; the receipts are
    // money apart from it.
    const DataSet page = summaryReportData(*l).sets.first();
    QMap<QString, Money> sums;
    QMap<QString, QStringList> listed;
    for (int row = 0; row < page.rows.size(); ++row) {
        const QString section = formatValue(page.value(row, "SECCION"));
        const FieldValue amount = page.value(row, "IMPORTE");
        // Rows whose amount is not Money are listed but not added up.
        if (const Money *a = std::get_if<Money>(&amount))
            sums[section] += *a;
        listed[section] << QStringLiteral("%1 %2 %3")
                               .arg(formatValue(page.value(row, "CONCEPTO")),
                                    formatValue(page.value(row, "CANTIDAD")),
                                    formatValue(amount, QLocale::c()));
    }
    // A missing section sums to an empty Money and fails the comparison, so each of the four must
    // be present.
    for (const char *section :
         {"Por tipo de documento", "Por operador", "Por medio de pago", "Por tasa de IVA"})
        QCOMPARE(sums.value(section).toString(QLocale::c()), total);
    QCOMPARE(listed.value("Por medio de pago"), methods);
    QCOMPARE(listed.value("Cobros de cuentas corrientes"), receipts);
    QCOMPARE(listed.value("Por tasa de IVA"), rates);
    // A class C document carries no VAT: nothing of its amount is net or VAT.
    QCOMPARE(l->summary->byRate.isEmpty(), day.shop == u"Monotributo");
}

void TestSalesReport::dayReportOnPaper()
{
    TestDatabase t;
    seed(t.dm.DB);
    // Enough sections and rows that the chart goes on a page of its own.
    storePaidDay(t.dm.DB, {{},
                           {{1, "C", {"830.00"}, {{1, "1000.00"}}, "170.00"},
                            {2, "C", {"200.00"}, {{6, "200.00"}}},
                            {3, "B", {"300.00"}, {{2, "100.00"}, {3, "100.00"}, {4, "100.00"}}},
                            {4, "P", {"99.00"}, {}}},
                           {{1, "500.00"}, {4, "300.00"}}});
    // The third argument is the date printed on the pages; the category test finds it in the PDF
    // text.
    const auto l = SalesReport(t.dm.DB).load(requestFor(SalesSelection::Date), nullptr,
                                             QDate(2026, 3, 20));
    QVERIFY(l);
    QImage chart(800, 200, QImage::Format_RGB32);
    chart.fill(Qt::white);
    QString error;
    const auto report = prepareSalesReport(*l, chart, &error);
    QVERIFY2(report, qPrintable(error));
    // No page shows the summary's column headings over an empty table.
    for (int p = 0; p < report->pages.size(); ++p) {
        bool headings = false, rows = false;
        for (const PreparedBand &b : report->pages[p].bands) {
            headings = headings || b.texts.contains(QStringLiteral("IMPORTE"));
            rows = rows || report->layout.bands[b.band].type == BandType::DetailData;
        }
        QVERIFY2(!headings || rows, qPrintable(QString("page %1").arg(p + 1)));
    }
    const QString pdf = QDir(TestDatabase::scratchFolder()).filePath("dia.pdf");
    // writePdf returns an empty string on success and the error text otherwise.
    QCOMPARE(writePdf(*report, pdf), QString());
    // When the screenshots variable is set, a copy of the PDF is kept; nothing below depends on
    // it.
    if (const QString folder = qEnvironmentVariable("TARVO_SCREENSHOTS"); !folder.isEmpty())
        QFile::copy(pdf, QDir(folder).filePath("informe-del-dia.pdf"));
    // -layout keeps each printed row on one text line, which the patterns below depend on.
    const QString text = runTool("pdftotext", {"-layout", pdf, "-"});
    // The credit note's line says which document it is of and takes its amount off.
    QVERIFY2(text.contains(QRegularExpression("NC 103\\s+7790011\\s+GASEOSA COLA.*-150[.,]00")),
             qPrintable(text));
    for (const char *expected : {"Vuelto entregado", "-170,00", "Cobros de cuentas corrientes"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    // A quotation's line is listed, and adds nothing.
    QVERIFY(text.contains(QRegularExpression("P ?4\\s+VARIOS\\s+1\\s+99[.,]00\\s+0[.,]00")));
    // The listing's total is the documents' total, and the closing page says so.
    QVERIFY(text.contains(QRegularExpression("TOTAL General\\s+3\\.?080[.,]50")));
    // 3080.50 is kDay's seeded 1750.50 plus 830 + 200 + 300 from the paid day. The quotation's
    // 99.00 adds nothing.
    QVERIFY(text.contains(QRegularExpression("Total de los documentos: 3\\.?080[.,]50")));
    QVERIFY(text.contains(QRegularExpression("TOTAL General de las líneas\\s+3\\.?080[.,]50")));
}

void TestSalesReport::dayWithoutSales()
{
    TestDatabase t;
    seed(t.dm.DB);
    SalesRequest r = requestFor(SalesSelection::Date);
    // A day on which no documents are stored.
    r.date = QDate(2026, 1, 1);
    const auto l = SalesReport(t.dm.DB).load(r, nullptr);
    QVERIFY(l);
    QVERIFY(l->lines.rows.isEmpty());
    QCOMPARE(l->total, Money());
    // The summary exists even for an empty day and counts zero documents.
    QCOMPARE(l->summary->documents, 0);
    const QString pdf = QDir(TestDatabase::scratchFolder()).filePath("vacio.pdf");
    // The empty listing still prints its headings, a zero total and the closing page.
    QCOMPARE(writePdf(*prepareSalesReport(*l, QImage(), nullptr), pdf), QString());
    const QString text = runTool("pdftotext", {"-layout", pdf, "-"});
    for (const char *expected : {"VENTAS", "VENTAS POR FECHA 01/01/2026", "CODIGO", "RUBRO",
                                 "TOTAL General", "CIERRE DEL DÍA"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    QVERIFY(text.contains(QRegularExpression("TOTAL General\\s+0[.,]00")));
}

void TestSalesReport::databaseGone()
{
    // lost holds a report and its prepared pages over a database that is no longer there.
    const LostDatabase lost;
    QVERIFY(lost.pages);
    // Loading from the lost database throws DbError instead of returning no listing with a problem
    // text.
    QVERIFY_THROWS_EXCEPTION(DbError, lost.report.load(requestFor(SalesSelection::Date), nullptr));
    // Gone while the pages are out: a PDF says why and is not left half written.
    const QString pdf = QDir(TestDatabase::scratchFolder()).filePath("sin-base.pdf");
    QVERIFY(writePdf(*lost.pages, pdf).contains("No se pudo leer la página 1."));
    // The failed write leaves no file behind.
    QVERIFY(!QFile::exists(pdf));
}

void TestSalesReport::pdfShowsTitleRowsAndTotal()
{
    TestDatabase t;
    seed(t.dm.DB);
    // With no period, the category covers every date.
    const auto l = SalesReport(t.dm.DB).load(requestFor(SalesSelection::Category, "BEBIDAS"),
                                             nullptr, QDate(2026, 3, 20));
    QVERIFY(l);
    const QString pdf = QDir(TestDatabase::scratchFolder()).filePath("rubro.pdf");
    QCOMPARE(writePdf(*prepareSalesReport(*l, QImage(), nullptr), pdf), QString());
    const QString text = runTool("pdftotext", {"-layout", pdf, "-"});
    QVERIFY2(text.contains("MI COMERCIO"), qPrintable(text));
    QVERIFY(text.contains("RUBRO BEBIDAS"));
    QVERIFY(text.contains("20/03/2026"));
    QVERIFY(text.contains(QRegularExpression("CODIGO\\s+DESCRIPCION\\s+CANTIDAD\\s+PRECIO\\s+"
                                             "SUBTOTAL\\s+OPERADOR\\s+CLIENTE")));
    // There are four BEBIDAS lines: 101's two, the credit note 103, and 105.
    QCOMPARE(text.count("GASEOSA COLA"), 4);
    // The total is 300 + 300 - 150 + 150 = 600.00.
    QVERIFY(text.contains(QRegularExpression("TOTAL General\\s+600[.,]00")));
    // The category report has no summary page.
    QVERIFY(!text.contains("CIERRE DEL DÍA"));
}

QTEST_MAIN(TestSalesReport)
#include "test_sales_report.moc"
