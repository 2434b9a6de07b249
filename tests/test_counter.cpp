/*
 * Tests for the open sale model, the counter that turns typed codes and scale labels into sale
 * lines, and the label decoder, each run against a fresh test database. Each test builds its own
 * fixture (the shared Counter, the by-weight ScaleCounter, or a bare TestDatabase plus OpenSale),
 * enters codes, quantities or labels, and then checks the resulting lines, cells, totals and
 * messages. Quantities are compared in thousandths, so one unit or one kilogram is 1000. Amounts
 * are compared in cents, so a price of 10.00 is 1000.
 */
#include "CounterFixture.h"
#include "OpenSale.h"
#include "ScaleLabel.h"
#include "TestDatabase.h"

#include <QSignalSpy>
#include <QtTest>

using counterfixture::addArticles;
using counterfixture::amountText;
using counterfixture::articulo;
using counterfixture::cell;
using counterfixture::Counter;
using counterfixture::units;
using testdb::run;

namespace {

// The counter over articles sold by weight, for the scale labels.
struct ScaleCounter : CounterFixture
{
    // Seeds three articles for the scale tests. 12345 and 00777 carry the trailing true flag, and
    // the tests below treat them as sold by weight. 456 lacks the flag, so it refuses fractions.
    // 00777 keeps its leading zeros, while 456 is stored without any, so a label naming 00456 does
    // not find it.
    ScaleCounter()
    {
        testdb::addArticle(t.dm.DB, {0, "12345", "QUESO POR KILO", 10.00, 21, 1, {}, {}, true});
        testdb::addArticle(t.dm.DB, {0, "456", "JAMON", 5.00, 21, 1, {}, {}});
        testdb::addArticle(t.dm.DB, {0, "00777", "ACEITUNAS", 3.33, 21, 1, {}, {}, true});
    }
};

} // namespace

// The open sale and the counter's actions on it, without a window.
class TestCounter : public QObject
{
    Q_OBJECT

private slots:
    // Each slot ending in _data supplies named rows to the slot of the same name without the
    // suffix, which reads them with QFETCH. QtTest runs the private slots in the order they are
    // declared.
    void articleLineAndTotal();
    void newLinesGoWhereTheCursorIs();
    void quantityEdit_data();
    void quantityEdit();
    void totalMustFitTheDatabase();
    void returnLineCarriesTheArticlesRate();
    void codeEntry_data();
    void codeEntry();
    void quantityBox_data();
    void quantityBox();
    void fractionsOnlyByWeight_data();
    void fractionsOnlyByWeight();
    void labelDecoding_data();
    void labelDecoding();
    void labelsAddLines();
    void labelsWhereverScanned_data();
    void labelsWhereverScanned();
    void scansSeeOtherRegistersAtOnce();
};

void TestCounter::articleLineAndTotal()
{
    Counter c;
    // The structured binding depends on the fixture's member order, so all five names must stay in
    // step with Counter.
    auto &[t, sale, settings, options, counter] = c;
    // Article 779 costs 10.00 at 21%, so three units give a subtotal of 3000 cents. The rate is
    // held in hundredths of a percent (2100).
    QVERIFY(counter.IngresarCodigo("779", units(3), 0).added);
    const SaleLine &l = sale.line(0);
    QCOMPARE(l.cantidad, units(3));
    // A whole quantity is shown without decimals, so 3 units read as "3" rather than "3,000".
    QCOMPARE(sale.data(sale.index(0, OpenSale::CANTIDAD)).toString(), QString("3"));
    QCOMPARE(sale.data(sale.index(0, OpenSale::PRECIO)).toString(),
             Money::fromUnits(1000).toString());
    QCOMPARE(l.subtotal.units(), 3000);
    QCOMPARE(l.iva.units(), 2100);
    QCOMPARE(l.importeIva.units(), 174); // 10.00 contains 1.7355 at 21%
    QCOMPARE(l.idArticulo, 10);
    QCOMPARE(l.idRubro, 1);
    QCOMPARE(sale.total().units(), 3000);
    // The same code twice gives two lines.
    QVERIFY(counter.IngresarCodigo("779", units(1), 0).added);
    QCOMPARE(sale.rowCount(), 2);
    QCOMPARE(sale.total().units(), 4000);
    // The code is compared whole and comes back trimmed of its column's padding.
    QCOMPARE(counter.BuscarArticulo("779")->codigo, QString("779"));
    // A prefix of a stored code finds nothing, because lookup needs the whole code.
    QVERIFY(!counter.BuscarArticulo("77"));
    // A large price keeps its cents.
    QVERIFY(counter.IngresarCodigo("999", units(1), 0).added);
    // Article 999 is priced at 123456.78. Adding it to the earlier 40.00 gives 12349678, with no
    // cents lost.
    QCOMPARE(sale.total().units(), 12345678 + 4000);
}

void TestCounter::newLinesGoWhereTheCursorIs()
{
    Counter c;
    auto &[t, sale, settings, options, counter] = c;
    // Even i enters 779 and odd i enters 123, with quantities 1 to 5. All go to row 0, so each new
    // line pushes the older ones down.
    for (int i = 0; i < 5; ++i)
        QVERIFY(counter.IngresarCodigo(i % 2 ? "123" : "779", units(i + 1), 0).added);
    // Newest first while the cursor is left alone.
    QCOMPARE(sale.line(0).cantidad, units(5));
    QCOMPARE(sale.line(4).cantidad, units(1));
    // A line entered at row 3 pushes the old row 3 down.
    QVERIFY(counter.IngresarCodigo("123", units(9), 3).added);
    QCOMPARE(sale.line(3).cantidad, units(9));
    QCOMPARE(sale.line(4).cantidad, units(2));
    // Stored order is the order of entry.
    const QList<SaleLine> entered = sale.linesInEntryOrder();
    QCOMPARE(entered.size(), 6);
    // Entry order is 1,2,3,4,5,9, whatever the rows show.
    QCOMPARE(entered.first().cantidad, units(1));
    QCOMPARE(entered.last().cantidad, units(9));
}

void TestCounter::quantityEdit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("subtotal");
    // Row 1 is article 123 at 12.50, since 779 was added later at row 0. So 4 units give 5000, and
    // 1.5 units give 1875. A negative quantity is accepted and gives a negative subtotal.
    QTest::newRow("whole") << "4" << true << 5000LL;
    QTest::newRow("decimals") << "1.5" << true << 1875LL;
    QTest::newRow("negative") << "-2" << true << -2500LL;
    // Each refused entry leaves the earlier one-unit subtotal of 1250.
    QTest::newRow("zero") << "0" << false << 1250LL;
    QTest::newRow("letters") << "dos" << false << 1250LL;
    QTest::newRow("empty") << "" << false << 1250LL;
    QTest::newRow("absurd") << "99999999" << false << 1250LL;
}

void TestCounter::quantityEdit()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(qint64, subtotal);
    TestDatabase t;
    addArticles(t.dm.DB);
    OpenSale sale;
    QVERIFY(sale.addLine(SaleLine::article(articulo(t.dm.DB, "123"), units(1))));
    QVERIFY(sale.addLine(SaleLine::article(articulo(t.dm.DB, "779"), units(1))));
    // The spy counts editRejected, which must fire once for each refused edit and never for an
    // accepted one.
    QSignalSpy rejected(&sale, &OpenSale::editRejected);
    // Only the quantity cell can be edited.
    QVERIFY(!(sale.flags(sale.index(1, OpenSale::PRECIO)) & Qt::ItemIsEditable));
    QVERIFY(sale.flags(sale.index(1, OpenSale::CANTIDAD)) & Qt::ItemIsEditable);
    QCOMPARE(sale.setData(sale.index(1, OpenSale::CANTIDAD), typed), accepted);
    QCOMPARE(rejected.size(), accepted ? 0 : 1);
    QCOMPARE(sale.line(1).subtotal.units(), subtotal);
    // The other line is 779 at 10.00 for one unit, which is why 1000 is added.
    QCOMPARE(sale.total().units(), 1000 + subtotal);
}

void TestCounter::totalMustFitTheDatabase()
{
    TestDatabase t;
    addArticles(t.dm.DB);
    OpenSale sale;
    const Articulo caro = articulo(t.dm.DB, "999");
    QString error;
    // 80 units at 123456.78 come to 987654240 cents. Two more units would push the total past the
    // limit the sale enforces.
    QVERIFY(sale.addLine(SaleLine::article(caro, units(80)), 0, &error)); // 9,876,542.40
    // The refused line is not inserted, and the error text names the maximum.
    QVERIFY(!sale.addLine(SaleLine::article(caro, units(2)), 0, &error));
    QVERIFY(error.contains("máximo"));
    QCOMPARE(sale.rowCount(), 1);
    QCOMPARE(sale.total().units(), 987654240);
    // Editing the quantity to 82 crosses the same limit through setData, and the total stays
    // unchanged.
    QVERIFY(!sale.setData(sale.index(0, OpenSale::CANTIDAD), "82"));
    QCOMPARE(sale.total().units(), 987654240);
}

void TestCounter::returnLineCarriesTheArticlesRate()
{
    Counter c;
    auto &[t, sale, settings, options, counter] = c;
    QVERIFY(counter.IngresarCodigo("123", units(1), 0).added);
    // The return goes in at row 0, above the sale line. It carries the article's own 10.5% rate
    // (1050) and negates both quantity and subtotal.
    QVERIFY(counter.Devolver(c.articulo("123"), 0).added);
    const SaleLine &r = sale.line(0);
    QCOMPARE(r.kind, SaleLine::Kind::Return);
    QCOMPARE(r.cantidad, units(-1));
    QCOMPARE(r.subtotal.units(), -1250);
    QCOMPARE(r.iva.units(), 1050);
    QCOMPARE(r.importeIva.units(), 119); // 12.50 contains 1.1878 at 10.5%
    // The sale of +12.50 and the return of -12.50 cancel to zero.
    QVERIFY(sale.total().isZero());
}

void TestCounter::codeEntry_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QString>("message");
    QTest::newRow("found") << "779" << true << "";
    QTest::newRow("unknown") << "780" << false << SaleCounter::kNoEncontrado;
    // A trailing blank is trimmed before the exact comparison, so "779 " still finds 779.
    QTest::newRow("padded code still exact") << "779 " << true << "";
    QTest::newRow("empty") << "" << false << "Ingrese o escanee el código del artículo.";
    // Fifteen characters are refused before any lookup. The message states the limit of 14.
    QTest::newRow("too long") << "123456789012345" << false
                              << "El código tiene más de 14 caracteres.";
    // A quote is looked up as part of the code, so the entry is simply not found.
    QTest::newRow("quote is data") << "7'79" << false << SaleCounter::kNoEncontrado;
}

void TestCounter::codeEntry()
{
    QFETCH(QString, code);
    QFETCH(bool, added);
    QFETCH(QString, message);
    Counter c;
    auto &[t, sale, settings, options, counter] = c;
    const SaleCounter::Result r = counter.IngresarCodigo(code, units(2), 0);
    QCOMPARE(r.added, added);
    QCOMPARE(r.message, message);
    QCOMPARE(sale.rowCount(), added ? 1 : 0);
    // Two units of 779 at 10.00 give 2000 cents.
    QCOMPARE(sale.total().units(), added ? 2000 : 0);
}

void TestCounter::quantityBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("thousandths"); // 0: refused
    QTest::addColumn<QString>("error");
    // The refusal text for unreadable input quotes what was typed. It is built with arg so each
    // row can fill in its own text.
    const QString notNumber = QStringLiteral(
        "La cantidad \"%1\" no es un número válido: escriba unidades o kilos, "
        "con coma y hasta tres decimales (0,250).");
    QTest::newRow("one") << "1" << 1000LL << "";
    QTest::newRow("leading zeros") << "00003" << 3000LL << "";
    // A weight typed with the shop's comma is read whole, never as 250 units.
    QTest::newRow("weight") << "0,250" << 250LL << "";
    QTest::newRow("weight with a point") << "0.25" << 250LL << "";
    QTest::newRow("zero") << "0" << 0LL << "La cantidad debe ser mayor que cero.";
    QTest::newRow("zero weight") << "0,000" << 0LL << "La cantidad debe ser mayor que cero.";
    QTest::newRow("negative") << "-1" << 0LL << "La cantidad debe ser mayor que cero.";
    // More than three decimals cannot be held in thousandths, so "0,0005" is refused as not a
    // number rather than rounded.
    QTest::newRow("grams") << "0,0005" << 0LL << notNumber.arg("0,0005");
    // Grouping thousands with a point is refused, since the point is already read as a decimal
    // mark.
    QTest::newRow("grouped") << "1.000,5" << 0LL << notNumber.arg("1.000,5");
    QTest::newRow("letters") << "x" << 0LL << notNumber.arg("x");
    // 100000 units is refused as too large, even though it is a valid number.
    QTest::newRow("absurd") << "100000" << 0LL << "La cantidad es demasiado grande.";
}

void TestCounter::quantityBox()
{
    QFETCH(QString, text);
    QFETCH(qint64, thousandths);
    QFETCH(QString, error);
    QString told;
    const auto q = SaleCounter::leerCantidad(text, &told);
    // leerCantidad yields no value on refusal, which compares as 0. The reason goes to the string
    // passed in, and that string stays empty on success.
    QCOMPARE(q ? q->units() : 0, thousandths);
    QCOMPARE(told, error);
}

// A fraction typed in the quantity box only for an article the scale names (sold by weight); an
// article sold by units refuses it with the reason and the sale stays as it was.
void TestCounter::fractionsOnlyByWeight_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<qint64>("thousandths");
    QTest::addColumn<qint64>("cents"); // -1: refused

    QTest::newRow("250 g of cheese at 10.00 a kg") << "12345" << 250LL << 250LL;
    // 0.125 kg at 3.33 a kilogram is 0.41625, which rounds half up to 42 cents.
    QTest::newRow("125 g at 3.33 a kg, rounded half up") << "00777" << 125LL << 42LL;
    QTest::newRow("whole kilos by weight") << "12345" << 2000LL << 2000LL;
    QTest::newRow("a fraction of a unit article") << "456" << 250LL << -1LL;
    // Whole units are accepted for a unit article: 3 at 5.00 give 1500.
    QTest::newRow("whole units of a unit article") << "456" << 3000LL << 1500LL;
}

void TestCounter::fractionsOnlyByWeight()
{
    QFETCH(QString, code);
    QFETCH(qint64, thousandths);
    QFETCH(qint64, cents);
    ScaleCounter c;
    // The typed entry path is the one that checks a fraction against the article's by-weight flag.
    const SaleCounter::Result r = c.counter.IngresarCodigoTecleado(
        code, Quantity::fromUnits(thousandths), 0);
    QCOMPARE(r.added, cents >= 0);
    if (cents < 0) {
        // The message names the article and shows the refused quantity with a comma, so 250
        // thousandths appear as "0,25".
        QCOMPARE(r.message, SaleCounter::kSoloUnidades.arg("JAMON", "0,25"));
        QVERIFY(c.sale.isEmpty());
        QCOMPARE(c.sale.total(), Money());
        return;
    }
    QCOMPARE(c.sale.line(0).cantidad.units(), thousandths);
    QCOMPARE(c.sale.total().units(), cents);
}

void TestCounter::labelDecoding_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<int>("kind"); // -1: refused
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<qint64>("thousandths");

    // The kind is carried as an int so that -1 can mark the refused rows in the same column.
    const int unitsKind = int(ScaleLabel::Kind::Units);
    const int weightKind = int(ScaleLabel::Kind::Weight);
    const QString u = QStringLiteral("22");
    const QString w = QStringLiteral("20");
    // A label has 13 digits: a 2-digit prefix, a 5-digit article code, a 5-digit amount and a
    // check digit. 22 12345 00003 6 is prefix 22, article 12345 and 3 units, which gives 3000
    // thousandths.
    QTest::newRow("unit label") << "2212345000036" << u << w << unitsKind << "12345" << 3000LL;
    QTest::newRow("weight label in grams")
        << "2012345015005" << u << w << weightKind << "12345" << 1500LL;
    QTest::newRow("twelve digits: no check digit") << "201234500250" << u << w << -1 << "" << 0LL;
    // The last digit checks the first twelve. For 201234501500 the alternating 1,3 weighted sum is
    // 45, which requires 5, so a final 8 is refused.
    QTest::newRow("wrong check digit") << "2012345015008" << u << w << -1 << "" << 0LL;
    QTest::newRow("fourteen digits") << "20123450150050" << u << w << -1 << "" << 0LL;
    QTest::newRow("leading zeros kept")
        << "2000456000508" << u << w << weightKind << "00456" << 50LL;
    QTest::newRow("unknown prefix") << "2512345000037" << u << w << -1 << "" << 0LL;
    // When both prefix settings are "22", the label is read as weight, so 00003 becomes 3 grams
    // rather than 3 units.
    QTest::newRow("equal prefixes: weight")
        << "2212345000036" << u << u << weightKind << "12345" << 3LL;
    QTest::newRow("changed unit prefix") << "2912345000028"
                                         << "29" << w << unitsKind << "12345" << 2000LL;
    // A prefix setting of any length other than two refuses every label.
    QTest::newRow("prefix setting of 3") << "2212345000036"
                                         << "220" << w << -1 << "" << 0LL;
    QTest::newRow("prefix setting of 1") << "2212345000036"
                                         << "2" << w << -1 << "" << 0LL;
    QTest::newRow("short") << "22123450003" << u << w << -1 << "" << 0LL;
    QTest::newRow("code only") << "2212345" << u << w << -1 << "" << 0LL;
    QTest::newRow("empty") << "" << u << w << -1 << "" << 0LL;
    QTest::newRow("amount not numeric") << "22123450A0037" << u << w << -1 << "" << 0LL;
    QTest::newRow("amount with a point") << "20123451.5008" << u << w << -1 << "" << 0LL;
    QTest::newRow("amount with a blank") << "20123450150 8" << u << w << -1 << "" << 0LL;
    // An amount of zero is refused for both weight and units.
    QTest::newRow("zero weight") << "2012345000001" << u << w << -1 << "" << 0LL;
    QTest::newRow("zero units") << "2212345000005" << u << w << -1 << "" << 0LL;
}

void TestCounter::labelDecoding()
{
    QFETCH(QString, label);
    QFETCH(QString, units);
    QFETCH(QString, weight);
    QFETCH(int, kind);
    QFETCH(QString, codigo);
    QFETCH(qint64, thousandths);

    QString error;
    // parse receives the two prefix settings from the row, so each case can vary them without
    // touching the options.
    const auto decoded = ScaleLabel::parse(label, units, weight, &error);
    if (kind < 0) {
        QVERIFY(!decoded);
        QVERIFY(!error.isEmpty());
        return;
    }
    QVERIFY2(decoded, qPrintable(error));
    QCOMPARE(int(decoded->kind), kind);
    QCOMPARE(decoded->codigo, codigo);
    QCOMPARE(decoded->cantidad.units(), thousandths);
}

void TestCounter::labelsAddLines()
{
    ScaleCounter c;
    // A reference to the fixture's options, so the prefix change below reaches the counter that
    // reads them.
    Options &options = c.options;

    // 1.500 kg at 10.00 a kilogram.
    auto r = c.counter.LeerCodigoBalanza(QStringLiteral("2012345015005"), 0);
    QVERIFY2(r.added, qPrintable(r.message));
    QCOMPARE(cell(c.sale, 0, OpenSale::CODIGO), QStringLiteral("12345"));
    QCOMPARE(c.sale.line(0).cantidad, Quantity::fromUnits(1500));
    QCOMPARE(cell(c.sale, 0, OpenSale::CANTIDAD), Quantity::fromUnits(1500).toShortString());
    QCOMPARE(cell(c.sale, 0, OpenSale::SUBTOTAL), amountText(1500));
    QCOMPARE(cell(c.sale, 0, OpenSale::PRECIO), amountText(1000));

    // 125 g at 3.33 a kilogram is 0.41625: rounded half up to 0.42.
    r = c.counter.LeerCodigoBalanza(QStringLiteral("2000777001253"), 0);
    QVERIFY2(r.added, qPrintable(r.message));
    QCOMPARE(c.sale.line(0).subtotal, Money::fromUnits(42));

    // Three units.
    r = c.counter.LeerCodigoBalanza(QStringLiteral("2212345000036"), 0);
    QVERIFY(r.added);
    QCOMPARE(c.sale.line(0).cantidad, Quantity::fromUnits(3000));
    QCOMPARE(c.sale.line(0).subtotal, Money::fromUnits(3000));
    QCOMPARE(c.sale.total(), Money::fromUnits(1500 + 42 + 3000));

    // The article stored as 456 is not the label's 00456.
    r = c.counter.LeerCodigoBalanza(QStringLiteral("2200456000014"), 0);
    QVERIFY(!r.added);
    QCOMPARE(r.message, SaleCounter::kNoEncontrado);

    // A code of an unknown prefix is no label: not found, though the label's article exists.
    const int before = c.sale.rowCount();
    // Prefix 25 matches neither setting, so the scan is treated as a plain code. It reports not
    // found rather than a label error, and no line is added.
    r = c.counter.LeerCodigoBalanza(QStringLiteral("2512345000037"), 0);
    QVERIFY(!r.added);
    QCOMPARE(r.message, SaleCounter::kNoEncontrado);
    QCOMPARE(c.sale.rowCount(), before);

    // A prefix changed in the options applies to the next label.
    options.setPrefijoUnidades(QStringLiteral("29"));
    r = c.counter.LeerCodigoBalanza(QStringLiteral("2912345000028"), 0);
    QVERIFY(r.added);
    QCOMPARE(c.sale.line(0).cantidad, Quantity::fromUnits(2000));

    // Refused labels add nothing.
    const int lines = c.sale.rowCount();
    const Money total = c.sale.total();
    // The three cases are a zero weight, a short code and a non-digit amount. Each must give a
    // message and leave the sale untouched.
    for (const char *bad : {"2012345000001", "2012345", "20123450A5008"}) {
        r = c.counter.LeerCodigoBalanza(QString::fromLatin1(bad), 0);
        QVERIFY(!r.added);
        QVERIFY(!r.message.isEmpty());
    }
    QCOMPARE(c.sale.rowCount(), lines);
    QCOMPARE(c.sale.total(), total);
}

void TestCounter::labelsWhereverScanned_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("scaleBox"); // read in scale mode (F11), else in the code box
    QTest::addColumn<QString>("line");  // the code of the line added; empty: none
    QTest::addColumn<qint64>("thousandths");
    QTest::addColumn<QString>("message");

    const QString noEncontrado = SaleCounter::kNoEncontrado;
    // Every case runs once in each box. The box name prefixes the row name so the two passes stay
    // apart.
    for (const bool scale : {false, true}) {
        const char *box = scale ? "scale box: " : "code box: ";
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(box + QString(name)));
        };
        row("weight label") << "2012345015005" << scale << "12345" << 1500LL << "";
        row("unit label") << "2212345000036" << scale << "12345" << 3000LL << "";
        // A plain article barcode is sold as one unit (1000 thousandths) from either box.
        row("barcode") << "7790001234567" << scale << "7790001234567" << 1000LL << "";
        // A unit label of 00777 by its digits, and yet an article's own code.
        row("article's code with a scale prefix")
            << "2200777000021" << scale << "2200777000021" << 1000LL << "";
        row("wrong check digit") << "2012345015008" << scale << "" << 0LL
                                 << ScaleLabel::kDigitoIncorrecto.arg("2012345015008");
        // The label is valid, but no article 99999 exists, so the result is not found.
        row("label of no article") << "2099999015001" << scale << "" << 0LL << noEncontrado;
        row("unknown prefix") << "2512345015000" << scale << "" << 0LL << noEncontrado;
    }
    QTest::newRow("code box: twelve digits are a code")
        << "201234501500" << false << "" << 0LL << noEncontrado;
    QTest::newRow("scale box: twelve digits are a short label")
        << "201234501500" << true << "" << 0LL
        << "La etiqueta de balanza \"201234501500\" no es válida: debe tener 13 dígitos.";
}

void TestCounter::labelsWhereverScanned()
{
    QFETCH(QString, code);
    QFETCH(bool, scaleBox);
    QFETCH(QString, line);
    QFETCH(qint64, thousandths);
    QFETCH(QString, message);
    ScaleCounter c;
    // These two articles are added only here, so the other tests never see a code that collides
    // with a label.
    testdb::addArticle(c.t.dm.DB, {0, "7790001234567", "YERBA", 2.00, 21, 1, {}, {}});
    testdb::addArticle(c.t.dm.DB, {0, "2200777000021", "ACEITUNAS EN FRASCO", 4.00, 21, 1, {}, {}});
    if (!scaleBox) {
        // The price lookup shows the article that the code box sells.
        const auto found = c.counter.BuscarCodigoOEtiqueta(code);
        QCOMPARE(found ? found->codigo : QString(), line);
    }
    const auto r = scaleBox ? c.counter.LeerCodigoBalanza(code, 0)
                            : c.counter.IngresarCodigo(code, units(1), 0);
    QCOMPARE(r.message, message);
    QCOMPARE(r.added, !line.isEmpty());
    QCOMPARE(c.sale.rowCount(), line.isEmpty() ? 0 : 1);
    if (line.isEmpty())
        return;
    QCOMPARE(cell(c.sale, 0, OpenSale::CODIGO), line);
    QCOMPARE(c.sale.line(0).cantidad, Quantity::fromUnits(thousandths));
}

// Another register's change of a price, or its new article, shows at the next scan.
void TestCounter::scansSeeOtherRegistersAtOnce()
{
    Counter c;
    auto &[t, sale, settings, options, counter] = c;
    QCOMPARE(counter.BuscarArticulo("779")->precio.units(), 1000);
    // A second connection opens the same database, standing for another register.
    Tdm other(QStringLiteral("otra-caja"));
    other.open(TestDatabase::settingsFor(t.path));
    run(other.DB, "UPDATE ARTICULOS SET PRECIO_VTA = 11.05 WHERE CODIGO = '779'");
    testdb::addArticle(other.DB, {0, "555", "NUEVO", 2.5, 21, 1, {}, {}});
    // The counter's next lookup reads the new price of 11.05 rather than the 10.00 it saw before.
    QCOMPARE(counter.BuscarArticulo("779")->precio.units(), 1105);
    QVERIFY(counter.IngresarCodigo("555", units(1), 0).added);
    // The new article 555 at 2.50 sells at once for one unit, which gives 250 cents.
    QCOMPARE(sale.total().units(), 250);
}

// QTEST_MAIN provides main for this test class. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestCounter)
#include "test_counter.moc"
