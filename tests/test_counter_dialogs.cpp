/*
 * Tests the counter's price lookup, return and manual-line dialogs, and the SaleCounter search and
 * manual-amount calls beneath them. Each test builds a Counter: a CounterFixture database seeded
 * with six articles, plus a TestPanel standing in for the main window. Each dialog is constructed
 * over c.counter and c.panel and driven through its named children with QTest key and mouse
 * events. Results are then read back from the open sale c.sale and from the panel's recorded
 * fields. Every data-driven slot pairs a _data table with the test of the same name, and each row
 * gets a fresh Counter.
 */
#include "CounterFixture.h"
#include "CounterPanel.h"
#include "LineEdits.h"
#include "RadioGroup.h"
#include "SaleCounter.h"
#include "Sql.h"
#include "TFManual.h"
#include "TFconsulta.h"
#include "TFdevolver.h"
#include "WindowDriver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using counterfixture::amountText;
using counterfixture::cell;
using windowdriver::child;

namespace {

// The main window as the dialogs see it: a quantity box and the grid's current row.
struct TestPanel : CounterPanel
{
    // Whole units. cantidad() reports them in thousandths, so setting 4 gives
    // Quantity::fromUnits(4000), as sellingFromTheLookup checks after "&Vender".
    int quantity = 1;
    // Counts clearCodeBoxes calls. manualLineOnTheOpenSale expects exactly 1 after one manual
    // sale.
    int codeBoxesCleared = 0;
    std::optional<Quantity> cantidad() override { return Quantity::fromUnits(quantity * 1000); }
    void setCantidad(int units) override { quantity = units; }
    // Always row 0, so a dialog asking for the grid's current row gets the first line of the sale.
    int filaActual() const override { return 0; }
    void clearCodeBoxes() override { ++codeBoxesCleared; }
    // A null article leaves shown empty rather than keeping the previous description.
    void mostrarArticulo(const Articulo *a) override { shown = a ? a->descripcion : QString(); }
    QString shown; // the description the article panel would show
};

// A database with the articles of these tests, the open sale and the counter over them.
struct Counter : CounterFixture
{
    // The six rows give descriptionPatterns its three LECHE descriptions: two begin with LECHE and
    // one, DULCE DE LECHE, only contains it. "leche descremada" is stored in lower case to test
    // case matching. The empty-prefix search at the end of that test expects exactly these six.
    Counter()
    {
        for (const testdb::Article &a : {testdb::Article{0, "12345", "QUESO POR KILO", 10.00},
                                         {0, "456", "JAMON", 5.00},
                                         {0, "00777", "ACEITUNAS", 3.33},
                                         {0, "779001", "LECHE ENTERA", 12.50, 10.5},
                                         {0, "779002", "DULCE DE LECHE", 20.00},
                                         {0, "779003", "leche descremada", 11.00}})
            testdb::addArticle(t.dm.DB, a);
    }
    // Tests set panel.quantity before a sale and read it back afterwards to see whether the dialog
    // reset it.
    TestPanel panel;
};

// Sorted so the comparison ignores the order in which BuscarPorDescripcion returns the articles.
QStringList descriptions(const QList<Articulo> &found)
{
    QStringList d;
    for (const Articulo &a : found)
        d << a.descripcion;
    d.sort();
    return d;
}

// Reads the ArticleList::DESCRIPCION column of every row of a dialog grid, sorted like
// descriptions() so both can be compared with a sorted expected list.
QStringList foundDescriptions(const QAbstractItemModel *grid)
{
    QStringList d;
    for (int r = 0; r < grid->rowCount(); ++r)
        d << grid->index(r, ArticleList::DESCRIPCION).data().toString();
    d.sort();
    return d;
}

} // namespace

class TestCounterDialogs : public QObject
{
    Q_OBJECT

private slots:
    void sellingFromTheLookup();
    void descriptionPatterns_data();
    void descriptionPatterns();
    void descriptionCaseAndAccents_data();
    void descriptionCaseAndAccents();
    void lookupFindsAccentedDescription();
    void longDescriptionSearch_data();
    void longDescriptionSearch();
    void returnLineOnTheOpenSale();
    void weighedReturn_data();
    void weighedReturn();
    void manualLineOnTheOpenSale();
    void manualAmountRefused_data();
    void manualAmountRefused();
};

void TestCounterDialogs::sellingFromTheLookup()
{
    Counter c;
    TFconsulta dlg(c.counter, c.panel);
    windowdriver::showOnScreen(&dlg);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Consulta de precios"));

    // Enter in the code box finds without selling.
    QTest::keyClicks(child<QLineEdit>(&dlg, "EditCodigo"), QStringLiteral("779001"));
    // Return in the code box only looks up; the sale stays empty until a sell action.
    QTest::keyClick(child<QLineEdit>(&dlg, "EditCodigo"), Qt::Key_Return);
    QCOMPARE(child<QTableView>(&dlg, "DBGrid1")->model()->rowCount(), 1);
    QCOMPARE(c.sale.rowCount(), 0);
    // The main window's article panel is told what the lookup points at.
    QCOMPARE(c.panel.shown, QStringLiteral("LECHE ENTERA"));

    // "&Vender" sells in the main window's quantity, which goes back to 1.
    c.panel.quantity = 4;
    // Four units of LECHE ENTERA at 12.50 make 50.00, written as amountText(5000). The panel
    // quantity then goes back to 1.
    QTest::mouseClick(child<QPushButton>(&dlg, "Btn_vende_codigo"), Qt::LeftButton);
    QCOMPARE(c.sale.rowCount(), 1);
    QCOMPARE(c.sale.line(0).cantidad, Quantity::fromUnits(4000));
    QCOMPARE(cell(c.sale, 0, OpenSale::SUBTOTAL), amountText(5000));
    QCOMPARE(c.panel.quantity, 1);
    // Selling leaves the code in the box.
    QCOMPARE(child<QLineEdit>(&dlg, "EditCodigo")->text(), QStringLiteral("779001"));

    // By description: typed text is turned into upper case; Enter moves to the grid.
    windowdriver::choose(child<RadioGroup>(&dlg, "Buscar_por"), TFconsulta::PorDescripcion);
    // Choosing by description swaps the panels: Pdesc shows and Pcodigo hides.
    QVERIFY(child<QWidget>(&dlg, "Pdesc")->isVisible());
    QVERIFY(!child<QWidget>(&dlg, "Pcodigo")->isVisible());
    windowdriver::choose(child<RadioGroup>(&dlg, "Adicional"), TFconsulta::ContieneLaFrase);
    QTest::keyClicks(child<QLineEdit>(&dlg, "Edes"), QStringLiteral("dulce"));
    QCOMPARE(child<QLineEdit>(&dlg, "Edes")->text(), QStringLiteral("DULCE"));
    QTest::keyClick(child<QLineEdit>(&dlg, "Edes"), Qt::Key_Return);
    // Return runs the search and clears Edes. Only DULCE DE LECHE contains DULCE, so the grid has
    // one row.
    QVERIFY(child<QLineEdit>(&dlg, "Edes")->text().isEmpty());
    QCOMPARE(child<QTableView>(&dlg, "DBGrid1")->model()->rowCount(), 1);

    // Enter in the grid sells the highlighted article and keeps the dialog open.
    c.panel.quantity = 2;
    // Return and then Enter each sell the highlighted article once, adding two lines. The first
    // uses quantity 2; the panel then resets to 1, so the second sells one.
    QTest::keyClick(child<QTableView>(&dlg, "DBGrid1"), Qt::Key_Return);
    QTest::keyClick(child<QTableView>(&dlg, "DBGrid1"), Qt::Key_Enter);
    QCOMPARE(c.sale.rowCount(), 3);
    // The newest line sits at row 0, so the Return sale is at row 1 and the Enter sale (quantity
    // 1000) at row 0.
    QCOMPARE(cell(c.sale, 1, OpenSale::CODIGO), QStringLiteral("779002"));
    QCOMPARE(c.sale.line(1).cantidad, Quantity::fromUnits(2000));
    QCOMPARE(c.sale.line(0).cantidad, Quantity::fromUnits(1000));
    // 50.00 for the four LECHE ENTERA, 40.00 for two DULCE DE LECHE at 20.00, and 20.00 for the
    // one sold with Enter.
    QCOMPARE(c.sale.total(), Money::fromUnits(5000 + 4000 + 2000));
    QVERIFY(dlg.isVisible());

    // A new activation starts from an empty result and an empty code box.
    dlg.FormActivate();
    // FormActivate empties both the result grid and the code box.
    QCOMPARE(child<QTableView>(&dlg, "DBGrid1")->model()->rowCount(), 0);
    QVERIFY(child<QLineEdit>(&dlg, "EditCodigo")->text().isEmpty());
}

void TestCounterDialogs::descriptionPatterns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("contiene");
    QTest::addColumn<QStringList>("found");

    const QString entera = QStringLiteral("LECHE ENTERA");
    const QString dulce = QStringLiteral("DULCE DE LECHE");
    const QString descremada = QStringLiteral("leche descremada");
    // Begins-with mode: only the two descriptions that start with LECHE, whatever their case.
    QTest::newRow("begins with") << "LECHE" << false << QStringList{entera, descremada};
    QTest::newRow("contains") << "LECHE" << true << QStringList{dulce, entera, descremada};
    QTest::newRow("case does not count") << "leche" << false << QStringList{entera, descremada};
    QTest::newRow("upper case finds lower case") << "LECHE D" << false << QStringList{descremada};
    // % and _ act as wildcards. L%A needs an L first and an A somewhere after it, which both LECHE
    // descriptions have; DULCE DE LECHE does not start with L.
    QTest::newRow("percent is a wildcard") << "L%A" << false << QStringList{entera, descremada};
    QTest::newRow("underscore is one character")
        << "_ECHE" << false << QStringList{entera, descremada};
    // No description has a Z after its leading L.
    QTest::newRow("percent, then no match") << "L%Z" << false << QStringList{};
    QTest::newRow("nothing") << "YERBA" << true << QStringList{};
    // The quote is matched literally without breaking the query; no description contains D'.
    QTest::newRow("a quote is just a character") << "D'" << true << QStringList{};
}

void TestCounterDialogs::descriptionPatterns()
{
    QFETCH(QString, text);
    QFETCH(bool, contiene);
    QFETCH(QStringList, found);

    Counter c;
    QCOMPARE(descriptions(c.counter.BuscarPorDescripcion(text, contiene)), found);

    // An empty text that begins anything finds every article.
    QCOMPARE(c.counter.BuscarPorDescripcion(QString(), false).size(), 6);
}

void TestCounterDialogs::descriptionCaseAndAccents_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("contiene");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("found");

    // AZUCENA shares only the first four letters, so azucar never finds it.
    const QStringList azucares{"AZÚCAR", "Azúcar impalpable", "azucarera", "AZUCENA"};
    QTest::newRow("no accent typed, accent stored")
        << "azucar" << false << azucares << QStringList{"AZÚCAR", "Azúcar impalpable", "azucarera"};
    // The accented typed text matches the unaccented stored one. Only azucarera is found, since
    // AZÚCAR is shorter than the typed word.
    QTest::newRow("accent typed, none stored")
        << "AZÚCARERA" << false << azucares << QStringList{"azucarera"};
    QTest::newRow("as an import stores it")
        << "YERBA" << false << QStringList{"Yerba Mate Suave 1kg", "yerba", "HIERBA"}
        << QStringList{"Yerba Mate Suave 1kg", "yerba"};
    // Contains mode finds the phrase anywhere, even inside Decafé. LECHE CON CAFÉ has both words
    // but not the phrase in that order.
    QTest::newRow("contained, accents on both sides")
        << "cafe con" << true
        << QStringList{"Café con leche", "LECHE CON CAFÉ", "CAFÉ", "Decafé con hielo"}
        << QStringList{"Café con leche", "Decafé con hielo"};
    // Begins-with does not match text found in the middle of a description.
    QTest::newRow("not at the start") << "ucar" << false << azucares << QStringList{};
    // The y between the words keeps "Pingüino y ñandú" from containing PINGUINO NANDU.
    QTest::newRow("diaeresis and tilde")
        << "PINGUINO NANDU" << true << QStringList{"Pingüino y ñandú", "PINGÜINO ÑANDÚ DE PELUCHE"}
        << QStringList{"PINGÜINO ÑANDÚ DE PELUCHE"};
    // The leading % skips any start and _ stands for exactly one character. So t_ matches Té and
    // TÉ, but not Tea, which has two characters before the blank.
    QTest::newRow("wildcards between accents")
        << "%t_ verde" << false << QStringList{"Té verde", "TÉ VERDE EN HEBRAS", "Tea verde"}
        << QStringList{"TÉ VERDE EN HEBRAS", "Té verde"};
}

void TestCounterDialogs::descriptionCaseAndAccents()
{
    QFETCH(QString, text);
    QFETCH(bool, contiene);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, found);
    // A plain CounterFixture without Counter's six articles, so the search sees only the stored
    // rows.
    CounterFixture c;
    for (const QString &d : std::as_const(stored))
        testdb::addArticle(c.t.dm.DB, {0, QString::number(100 + stored.indexOf(d)), d, 1.00});
    QCOMPARE(descriptions(c.counter.BuscarPorDescripcion(text, contiene)), found);
    // A description changed later is found by its new text.
    testdb::run(c.t.dm.DB,
                "UPDATE ARTICULOS SET DESCRIPCION = 'Ñoquis de papa' WHERE CODIGO = '100'");
    QCOMPARE(descriptions(c.counter.BuscarPorDescripcion("noquis", false)),
             QStringList{"Ñoquis de papa"});
}

// The lookup window finds what the cashier types whatever the accents stored.
void TestCounterDialogs::lookupFindsAccentedDescription()
{
    Counter c;
    testdb::addArticle(c.t.dm.DB, {0, "779010", "AZÚCAR", 1.25});
    testdb::addArticle(c.t.dm.DB, {0, "779011", "Azúcar impalpable", 2.40});
    TFconsulta dlg(c.counter, c.panel);
    dlg.show();
    windowdriver::activate(dlg);
    // Both choices go through windowdriver::choose, as a cashier would pick the radio buttons.
    windowdriver::choose(child<RadioGroup>(&dlg, "Buscar_por"), TFconsulta::PorDescripcion);
    windowdriver::choose(child<RadioGroup>(&dlg, "Adicional"), TFconsulta::ComienzaCon);
    QTest::keyClicks(child<QLineEdit>(&dlg, "Edes"), QStringLiteral("azucar"));
    // The box upper-cases what is typed, so the search text carries no accent while both stored
    // descriptions do.
    QCOMPARE(child<QLineEdit>(&dlg, "Edes")->text(), QStringLiteral("AZUCAR"));
    windowdriver::shoot(&dlg, QStringLiteral("consulta-azucar-escrito"));
    // Return searches and moves the focus to the grid, which the hasFocus check below relies on.
    QTest::keyClick(child<QLineEdit>(&dlg, "Edes"), Qt::Key_Return);
    QCOMPARE(foundDescriptions(child<QTableView>(&dlg, "DBGrid1")->model()),
             (QStringList{"AZÚCAR", "Azúcar impalpable"}));
    QVERIFY(child<QTableView>(&dlg, "DBGrid1")->hasFocus());
    windowdriver::shoot(&dlg, QStringLiteral("consulta-azucar"));
    // Return in the grid sells the first row. The sale line keeps the stored accented description.
    QTest::keyClick(child<QTableView>(&dlg, "DBGrid1"), Qt::Key_Return);
    QCOMPARE(cell(c.sale, 0, OpenSale::DESCRICION), QStringLiteral("AZÚCAR"));
}

void TestCounterDialogs::longDescriptionSearch_data()
{
    QTest::addColumn<int>("length"); // of the text pasted into the box
    QTest::addColumn<bool>("contiene");
    QTest::addColumn<bool>("told"); // the box was cut and the cashier told
    // 60 is SaleCounter::kMaxDescriptionLength, checked in the test below; up to that length
    // nothing is cut and no box is shown.
    QTest::newRow("59, begins with") << 59 << false << false;
    QTest::newRow("60, begins with") << 60 << false << false;
    QTest::newRow("59, contains") << 59 << true << false;
    QTest::newRow("60, contains") << 60 << true << false;
    // Anything past 60 characters is cut to 60 and the cashier gets exactly one kDescripcionLarga
    // message.
    QTest::newRow("61 pasted, cut to 60") << 61 << false << true;
    QTest::newRow("200 pasted, cut to 60") << 200 << true << true;
}

void TestCounterDialogs::longDescriptionSearch()
{
    QFETCH(int, length);
    QFETCH(bool, contiene);
    QFETCH(bool, told);
    Counter c;
    // A description as long as the column holds.
    const QString full = QStringLiteral(
        "QUESO DE CABRA CURADO EN ACEITE DE OLIVA CON HIERBAS Y AJO X");
    QCOMPARE(full.size(), SaleCounter::kMaxDescriptionLength);
    testdb::addArticle(c.t.dm.DB, {0, "1001", full, 9.90});
    TFconsulta dlg(c.counter, c.panel);
    dlg.show();
    windowdriver::choose(child<RadioGroup>(&dlg, "Buscar_por"), TFconsulta::PorDescripcion);
    windowdriver::choose(child<RadioGroup>(&dlg, "Adicional"),
                         contiene ? TFconsulta::ContieneLaFrase : TFconsulta::ComienzaCon);
    QStringList shown;
    // Records the text of every message box and answers OK, so a later box would show up as an
    // extra entry.
    windowdriver::answerEveryBox("OK", &shown);
    // The pasted text is the full description repeated, in lower case. The box upper-cases it and
    // keeps at most 60 characters: 200 pasted gives full, and 59 gives full.left(59).
    child<QLineEdit>(&dlg, "Edes")->insert((full + full.repeated(3)).left(length).toLower());
    QCOMPARE(child<QLineEdit>(&dlg, "Edes")->text(),
             full.left(qMin(length, SaleCounter::kMaxDescriptionLength)));
    QCOMPARE(shown, told ? QStringList{SaleCounter::kDescripcionLarga} : QStringList());

    QTest::keyClick(child<QLineEdit>(&dlg, "Edes"), Qt::Key_Return);
    // The search itself raises no further box, so the count is still the one from pasting, or
    // none.
    QCOMPARE(shown.size(), told ? 1 : 0); // no database error
    // Whether 59 or 60 characters were kept, full both begins with and contains them, so it is the
    // only row found.
    QCOMPARE(foundDescriptions(child<QTableView>(&dlg, "DBGrid1")->model()), QStringList{full});
}

void TestCounterDialogs::returnLineOnTheOpenSale()
{
    Counter c;
    TFdevolver dlg(c.counter, c.panel);
    windowdriver::showOnScreen(&dlg);
    dlg.FormActivate();
    // With an empty sale there is nothing to return and Btn_devol is disabled.
    QVERIFY(!child<QPushButton>(&dlg, "Btn_devol")->isEnabled());

    // One LECHE ENTERA is sold directly on the counter so the return has a line to mirror.
    QVERIFY(c.counter.IngresarCodigo(QStringLiteral("779001"), Quantity::fromUnits(1000), 0).added);
    // Set to 5 to show that the return neither uses nor resets the panel quantity, as the last
    // check of this block confirms.
    c.panel.quantity = 5;
    dlg.FormActivate();
    QVERIFY(child<QPushButton>(&dlg, "Btn_devol")->isEnabled());

    QTest::keyClicks(child<QLineEdit>(&dlg, "EditCodigo"), QStringLiteral("779001"));
    // Tab searches just as Return does and clears the code box.
    QTest::keyClick(child<QLineEdit>(&dlg, "EditCodigo"), Qt::Key_Tab);
    QVERIFY(child<QLineEdit>(&dlg, "EditCodigo")->text().isEmpty());
    QCOMPARE(child<QTableView>(&dlg, "DBGrid1")->model()->rowCount(), 1);
    // The click adds the return line and closes the dialog.
    QTest::mouseClick(child<QPushButton>(&dlg, "Btn_devol"), Qt::LeftButton);

    QVERIFY(!dlg.isVisible());
    QCOMPARE(c.sale.rowCount(), 2);
    QCOMPARE(cell(c.sale, 0, OpenSale::CODIGO), QStringLiteral("779001"));
    QCOMPARE(cell(c.sale, 0, OpenSale::DESCRICION), QStringLiteral("LECHE ENTERA"));
    // The return is one unit, negative, at row 0. 12.50 sold minus 12.50 returned leaves a zero
    // total.
    QCOMPARE(c.sale.line(0).cantidad, Quantity::fromUnits(-1000));
    QVERIFY(c.sale.total().isZero());
    QCOMPARE(c.panel.quantity, 5);

    dlg.show();
    dlg.FormActivate();
    // After this activation Btn_devol is disabled again. SpeedButton1 closes the dialog without
    // adding a line.
    QVERIFY(!child<QPushButton>(&dlg, "Btn_devol")->isEnabled());
    QTest::mouseClick(child<QPushButton>(&dlg, "SpeedButton1"), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(c.sale.rowCount(), 2);
}

void TestCounterDialogs::weighedReturn_data()
{
    QTest::addColumn<QString>("code");
    // Negative when goods are given back. 0 means the dialog reports kNoEncontrado and adds
    // nothing.
    QTest::addColumn<qint64>("thousandths"); // given back; 0: nothing found
    QTest::addColumn<qint64>("cents");
    // The same weights as sold in labelsAddLines: a return mirrors the sale to the cent.
    QTest::newRow("1.500 kg at 10.00") << "2012345015005" << -1500LL << -1500LL;
    // 0.125 × 3.33 = 0.41625, which rounds to 0.42, so -42 hundredths.
    QTest::newRow("125 g at 3.33, rounded as sold") << "2000777001253" << -125LL << -42LL;
    // JAMON by its plain code returns one unit at 5.00.
    QTest::newRow("unit article by its code") << "456" << -1000LL << -500LL;
    QTest::newRow("unit label: no weight to give back") << "2212345000036" << 0LL << 0LL;
    QTest::newRow("unknown prefix") << "2512345015000" << 0LL << 0LL;
    QTest::newRow("weight label of no article") << "2099999015001" << 0LL << 0LL;
}

void TestCounterDialogs::weighedReturn()
{
    QFETCH(QString, code);
    QFETCH(qint64, thousandths);
    QFETCH(qint64, cents);
    Counter c;
    TFdevolver dlg(c.counter, c.panel);
    // One DULCE DE LECHE at 20.00 is sold first. The expected total below is 2000 plus the
    // negative cents, e.g. 2000 − 42 = 1958.
    QVERIFY(c.counter.IngresarCodigo(QStringLiteral("779002"), Quantity::fromUnits(1000), 0).added);
    dlg.show();
    dlg.FormActivate();
    QString told;
    // Catches the text of the one message box that may come, answering OK.
    windowdriver::answerNextBox("OK", &told);
    QTest::keyClicks(child<QLineEdit>(&dlg, "EditCodigo"), code);
    QTest::keyClick(child<QLineEdit>(&dlg, "EditCodigo"), Qt::Key_Return);
    // Called directly rather than through the button, so the test does not depend on whether it is
    // enabled.
    dlg.Btn_devolClick();
    if (thousandths == 0) {
        QCOMPARE(told, SaleCounter::kNoEncontrado);
        QCOMPARE(c.sale.rowCount(), 1);
        return;
    }
    QCOMPARE(c.sale.rowCount(), 2);
    QCOMPARE(c.sale.line(0).kind, SaleLine::Kind::Return);
    QCOMPARE(c.sale.line(0).cantidad, Quantity::fromUnits(thousandths));
    QCOMPARE(c.sale.line(0).subtotal, Money::fromUnits(cents));
    QCOMPARE(c.sale.total(), Money::fromUnits(2000 + cents));

    // A lookup at the counter meanwhile leaves what the dialog found as it was.
    QVERIFY(dlg.isHidden());
    dlg.show();
    dlg.FormActivate();
    QTest::keyClicks(child<QLineEdit>(&dlg, "EditCodigo"), code);
    QTest::keyClick(child<QLineEdit>(&dlg, "EditCodigo"), Qt::Key_Return);
    // A sale on the counter between the search and the click. The return that follows still gives
    // back what the dialog found, at the same quantity.
    QVERIFY(c.counter.IngresarCodigo(QStringLiteral("779001"), Quantity::fromUnits(1000), 0).added);
    dlg.Btn_devolClick();
    QCOMPARE(c.sale.line(0).cantidad, Quantity::fromUnits(thousandths));
}

void TestCounterDialogs::manualLineOnTheOpenSale()
{
    Counter c;
    TFManual dlg(c.counter, c.panel);
    windowdriver::showOnScreen(&dlg);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Venta Manual"));
    // With only the category VARIOS stored, the combo holds exactly that entry.
    QCOMPARE(child<QComboBox>(&dlg, "rubro")->currentText(), QStringLiteral("VARIOS"));
    QCOMPARE(child<QComboBox>(&dlg, "rubro")->count(), 1);

    // The manual line is sold as one unit despite quantity 3. The panel goes back to 1 and the
    // code boxes are cleared once.
    c.panel.quantity = 3;
    QTest::keyClicks(child<QLineEdit>(&dlg, "importe"), QStringLiteral("15"));
    QTest::keyClick(child<QLineEdit>(&dlg, "importe"), Qt::Key_Return);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(c.sale.rowCount(), 1);
    const QStringList expected{QStringLiteral("098"),
                               QStringLiteral("VARIOS"),
                               Quantity::fromUnits(1000).toShortString(),
                               amountText(1500),
                               amountText(1500),
                               QStringLiteral("0"),
                               Rate::fromUnits(2100).toString(),
                               amountText(260),
                               QStringLiteral("1")}; // filed under the category VARIOS
    // expected needs one entry per column up to OpenSale::ColumnCount, or at() runs past its end.
    for (int col = 0; col < OpenSale::ColumnCount; ++col)
        QCOMPARE(cell(c.sale, 0, col), expected.at(col));
    QCOMPARE(c.sale.line(0).descripcion, QStringLiteral("VARIOS"));
    QCOMPARE(c.sale.total(), Money::fromUnits(1500));
    QCOMPARE(c.panel.quantity, 1);
    QCOMPARE(c.panel.codeBoxesCleared, 1);

    // A category added meanwhile shows at the next showing, each name once; texts are kept.
    sql::inTransaction(c.t.dm.DB, [&] {
        QSqlQuery q = sql::prepare(c.t.dm.DB,
                                   QStringLiteral("INSERT INTO RUBRO (ID, RUBRO) VALUES (0, :r)"));
        q.bindValue(QStringLiteral(":r"), QStringLiteral("PANADERÍA"));
        sql::exec(q);
    });
    // Showing again reloads the categories from RUBRO without duplicating VARIOS, and keeps the
    // typed amount and the current choice.
    dlg.show();
    QCOMPARE(child<QComboBox>(&dlg, "rubro")->count(), 2);
    QCOMPARE(child<QComboBox>(&dlg, "rubro")->itemText(1), QStringLiteral("PANADERÍA"));
    QCOMPARE(child<QComboBox>(&dlg, "rubro")->currentText(), QStringLiteral("VARIOS"));
    QCOMPARE(child<QLineEdit>(&dlg, "importe")->text(), QStringLiteral("15"));

    child<QComboBox>(&dlg, "rubro")->setCurrentIndex(1);
    // The amount 15 is still in importe, so a second 15.00 line is added. It is at row 0 and filed
    // under the new category's ID.
    QTest::mouseClick(child<QPushButton>(&dlg, "btn_ok"), Qt::LeftButton);
    const QString panaderia =
        testdb::scalar(c.t.dm.DB, "SELECT ID FROM RUBRO WHERE RUBRO = 'PANADERÍA'").toString();
    QCOMPARE(cell(c.sale, 0, OpenSale::ID_RUBRO), panaderia);
    dlg.show();

    // A typed text that is no category becomes the description as it stands.
    child<QComboBox>(&dlg, "rubro")->setCurrentText(QStringLiteral("FOTOCOPIAS"));
    QTest::mouseClick(child<QPushButton>(&dlg, "btn_ok"), Qt::LeftButton);
    QCOMPARE(cell(c.sale, 0, OpenSale::DESCRICION), QStringLiteral("FOTOCOPIAS"));
    QCOMPARE(cell(c.sale, 0, OpenSale::ID_RUBRO), QStringLiteral("0"));
    // Three manual lines of 15.00 each.
    QCOMPARE(c.sale.total(), Money::fromUnits(4500));
}

void TestCounterDialogs::manualAmountRefused_data()
{
    QTest::addColumn<QString>("importe");
    QTest::addColumn<QString>("message");
    const QString empty = QStringLiteral("Ingrese el importe de la venta manual.");
    const QString notANumber = QStringLiteral("El importe \"%1\" no es un número válido.");
    // An empty amount and one of only blanks get the same message.
    QTest::newRow("empty") << QString() << empty;
    QTest::newRow("blanks") << QStringLiteral("  ") << empty;
    QTest::newRow("negative") << QStringLiteral("-5")
                              << QStringLiteral("El importe no puede ser negativo.");
    // Each text is refused as not a number and echoed in the message: letters, three decimals, and
    // a blank used for grouping.
    for (const auto &[tag, text] :
         {std::pair{"not a number", "abc"}, {"three decimals", "1.005"}, {"grouping", "1 500"}})
        QTest::newRow(tag) << QString(text) << notANumber.arg(text);
    // Above the largest amount a line may hold, 9999999,99.
    QTest::newRow("too large for the database")
        << QStringLiteral("99999999")
        << QStringLiteral("El importe de la línea supera el máximo permitido (9999999,99).");
}

void TestCounterDialogs::manualAmountRefused()
{
    QFETCH(QString, importe);
    QFETCH(QString, message);
    Counter c;
    // Called on the counter without the dialog. A refusal returns added false with its message and
    // leaves the sale empty and at zero.
    const auto r = c.counter.AgregarManual(QStringLiteral("VARIOS"), importe, 0);
    QVERIFY(!r.added);
    QCOMPARE(r.message, message);
    QCOMPARE(c.sale.rowCount(), 0);
    QVERIFY(c.sale.total().isZero());
}

QTEST_MAIN(TestCounterDialogs)
#include "test_counter_dialogs.moc"
