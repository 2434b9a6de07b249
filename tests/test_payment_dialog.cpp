/*
 * Tests the payment dialog as a cashier drives it over an open sale of 59.99. OpenPayment builds
 * the sale on a test database, a Checkout over that sale and database, and the dialog; cobrarCon
 * connects the dialog to the checkout. Each test answers message boxes in advance through
 * windowdriver, since they are modal, then works the dialog's widgets by object name. It then
 * checks the cambioChanged and cobrado signals, the rows stored in DOCUMENTOS, DETALLE_DOC and
 * PAGOS, and whether the sale was emptied and the dialog hidden. Data-driven rows give amounts as
 * plain decimals, which Money::parse turns into the dialog's own text.
 */
#include "Checkout.h"
#include "CounterFixture.h"
#include "RadioGroup.h"
#include "SaleStore.h"
#include "TcobrarDlg.h"
#include "WindowDriver.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

using testdb::scalar;

namespace {

using testdb::kOperador;

// The payment dialog over an open sale of 59.99, wired to close the sale as the program does;
// printed holds what was sent to printing.
struct OpenPayment : CounterFixture
{
    // Every test starts from the same state: the sale holds only the manual line, and the two
    // catalogue articles are there to be added.
    OpenPayment()
    {
        // At 10.00, one unit of 779 added while the dialog is open takes the total from 59.99 to
        // 69.99; returned, it takes it to 49.99.
        testdb::addArticle(t.dm.DB, {10, "779", "LECHE ENTERA", 10.00, 21, 1, {}, {}});
        // The dearest article, used to check the preset and a large change: 200000 typed against
        // 123456.78 gives 76543.22.
        testdb::addArticle(t.dm.DB, {12, "999", "CARO", 123456.78, 21, 1, {}, {}});
        // Money units are cents, so 5999 is the 59.99 that the tests expect and that
        // sale.total().units() reports.
        sale.addLine(SaleLine::manual("VARIOS", Money::fromUnits(5999), 1));
        cobrarCon(dlg, checkout);
    }
    // One (idf, letter) pair for each document sent to printing; it stays empty when printing is
    // turned off.
    QList<QPair<int, QString>> printed;
    // Fields are built in declaration order, so dlg does not yet exist while checkout is
    // constructed. The first and third callbacks reach dlg and printed through this only when they
    // are called later.
    Checkout checkout{t.dm.DB,
                      sale,
                      kOperador,
                      options,
                      {[this] { dlg.ventaGuardada(); },
                       {},
                       [this](int idf, const QString &letra) {
                           printed.append({idf, letra});
                       },
                       {},
                       {}}};
    // The dialog reads the same OpenSale that checkout stores, so a change made to the sale while
    // it is open must show in its amounts.
    TcobrarDlg dlg{sale, t.dm.DB};
    // Looks a widget up by objectName among all the dialog's descendants. A missing name stops the
    // whole run with qFatal instead of failing one check.
    template <class W>
    W *w(const char *name)
    {
        W *found = dlg.findChild<W *>(name);
        if (!found)
            qFatal("no %s in the payment dialog", name);
        return found;
    }
};

// What the cashier does at the counter while the payment dialog is open.
enum class WhileOpen { Nothing, AddLine, ReturnLine, EditQuantity };

// QVERIFY here returns only from this helper on failure, and QtTest still records the failure for
// the running test.
void changeSaleWhileOpen(OpenPayment &p, WhileOpen what)
{
    switch (what) {
    case WhileOpen::Nothing:
        break;
    case WhileOpen::AddLine:
        // Quantity units are thousandths, so 1000 is one unit: 59.99 + 10.00 = 69.99.
        QVERIFY(p.sale.addLine(SaleLine::article(p.articulo("779"), Quantity::fromUnits(1000))));
        break;
    case WhileOpen::ReturnLine:
        // A returned unit counts against the total: 59.99 - 10.00 = 49.99.
        QVERIFY(p.sale.addLine(SaleLine::giveBack(p.articulo("779"))));
        break;
    case WhileOpen::EditQuantity:
        // The last row is still the manual 59.99 line, because nothing else was added. A quantity
        // of 2 makes 119.98, so 100 cash leaves -19.98.
        QVERIFY(p.sale.setData(p.sale.index(p.sale.rowCount() - 1, OpenSale::CANTIDAD), "2"));
        break;
    }
}

} // namespace

class TestPaymentDialog : public QObject
{
    Q_OBJECT

private slots:
    void givesBackThePaymentAndCloses();
    void staysUpWhenTheSaleIsNotStored();
    void followsTheLiveTotal_data();
    void followsTheLiveTotal();
    void underpayment_data();
    void underpayment();
    void mixes_data();
    void mixes();
    void kindsWithoutPayment_data();
    void kindsWithoutPayment();
};

// Walks one dialog through an empty sale, a cash sale switched to card, and a sale with printing
// off.
void TestPaymentDialog::givesBackThePaymentAndCloses()
{
    OpenPayment p;
    auto &t = p.t;
    auto &sale = p.sale;
    auto &printed = p.printed;
    auto &dlg = p.dlg;
    QSignalSpy change(&dlg, &TcobrarDlg::cambioChanged);
    QSignalSpy given(&dlg, &TcobrarDlg::cobrado);

    // No line: refused, nothing stored.
    sale.clear();
    QString told;
    // The answer is armed before the click because the box is modal and would block the test.
    windowdriver::answerNextBox("OK", &told);
    dlg.show();
    dlg.OKBtnClick();
    QVERIFY(told.contains("no hay nada que cobrar"));
    QCOMPARE(given.size(), 0);
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 0);
    // Hiding before the next show lets the dialog reload the preset from the new total when it
    // opens again.
    dlg.hide();

    QVERIFY(sale.addLine(SaleLine::article(p.articulo("999"), Quantity::fromUnits(1000))));
    dlg.show();
    // On opening, the cash box is preset to the whole total, so the change starts at 0.00.
    QCOMPARE(p.w<QLineEdit>("ecobra")->text(), Money::fromUnits(12345678).toString());
    QCOMPARE(change.last().at(0).toString(), QString("0.00"));
    p.w<QLineEdit>("ecobra")->clear();
    QTest::keyClicks(p.w<QLineEdit>("ecobra"), "200000");
    QCOMPARE(change.last().at(0).toString(), QString("76543.22"));
    // Index 1 is card only: the cash box hides and the whole total goes to the card, so the change
    // goes back to 0.00.
    windowdriver::choose(p.w<RadioGroup>("Ropcionpago"), 1);
    QVERIFY(!p.w<QLineEdit>("ecobra")->isVisible());
    QVERIFY(p.w<QLineEdit>("EpagoTarj")->isVisible());
    QCOMPARE(change.last().at(0).toString(), QString("0.00"));
    // Counted so that the check after OK can show no further change signal once the sale is stored
    // and emptied.
    const qsizetype changesShown = change.size();
    p.w<QPushButton>("OKBtn")->click();
    const Cobro cobro = given.last().at(0).value<Cobro>();
    // The card option's method is the first active card: "Tarjeta de débito".
    QCOMPARE(cobro.pagos, (std::vector<PagoLinea>{{2, Money::fromUnits(12345678), {}, 0}}));
    QVERIFY(cobro.imprimir);
    // The change stays on the counter's display for the cashier to count out: storing the sale
    // (which empties it) shows no other.
    QCOMPARE(change.size(), changesShown);
    // Cast to text so the stored total is compared digit for digit rather than as a floating
    // value.
    QCOMPARE(scalar(t.dm.DB, "SELECT CAST(TOTAL AS VARCHAR(24)) FROM DOCUMENTOS").toString(),
             QString("123456.78"));
    QVERIFY(sale.isEmpty());
    QVERIFY(!dlg.isVisible());
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed.first().second, QString("C"));

    // Not printed when the box is cleared; the box keeps its state.
    QVERIFY(sale.addLine(SaleLine::article(p.articulo("779"), Quantity::fromUnits(1000))));
    dlg.show();
    // Chk1 decides printing; unchecked, OK still stores, but the printed list stays at one.
    p.w<QCheckBox>("Chk1")->setChecked(false);
    p.w<QPushButton>("OKBtn")->click();
    QVERIFY(!given.last().at(0).value<Cobro>().imprimir);
    QCOMPARE(printed.size(), 1);
    // On reopening, the print box keeps what the cashier left, while the payment option returns to
    // index 0.
    dlg.show();
    QVERIFY(!p.w<QCheckBox>("Chk1")->isChecked());
    QCOMPARE(p.w<RadioGroup>("Ropcionpago")->itemIndex(), 0);
}

void TestPaymentDialog::staysUpWhenTheSaleIsNotStored()
{
    OpenPayment p;
    auto &t = p.t;
    auto &sale = p.sale;
    auto &dlg = p.dlg;
    // The trigger throws on every insert into DOCUMENTOS, so storing fails inside the database
    // after the dialog has accepted the payment.
    testdb::run(t.dm.DB, "CREATE EXCEPTION SIN_VENTAS 'sin ventas'");
    testdb::run(t.dm.DB, "CREATE TRIGGER NO_DOCS FOR DOCUMENTOS BEFORE INSERT POSITION 10 AS BEGIN "
                         "EXCEPTION SIN_VENTAS; END");
    dlg.show();
    QString shown;
    windowdriver::answerNextBox("OK", &shown);
    dlg.OKBtnClick();
    // The box must carry both the dialog's own notice and the exception text that the database
    // raised.
    QVERIFY2(shown.contains("La venta no se guardó") && shown.contains("sin ventas"),
             qPrintable(shown));
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.isEnabled());
    // A failed store leaves the sale whole (one line, 5999 cents) and the dialog up, so the
    // cashier can try again.
    QCOMPARE(sale.rowCount(), 1);
    QCOMPARE(sale.total().units(), 5999);
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 0);
}

void TestPaymentDialog::followsTheLiveTotal_data()
{
    QTest::addColumn<int>("whileOpen");
    QTest::addColumn<QString>("cash");    // typed after the change; empty: the preset is kept
    QTest::addColumn<int>("optionIndex"); // chosen after the change; -1: none
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("change");
    // Cash rows: 100 against 69.99 leaves 30.01, the preset 59.99 against 69.99 leaves -10.00, and
    // 50 against 49.99 leaves 0.01. Option 1 puts 69.99 on the card; option 2 leaves the card at
    // 0.00 and cash covering the total.
    const int add = int(WhileOpen::AddLine);
    // Opened at 59.99; one more line makes 69.99.
    QTest::newRow("line added, cash typed") << add << "100" << -1 << "0.00"
                                            << "30.01";
    QTest::newRow("line added, preset cash") << add << "" << -1 << "0.00"
                                             << "-10.00";
    QTest::newRow("line added, card chosen") << add << "" << 1 << "69.99"
                                             << "0.00";
    QTest::newRow("line added, both chosen") << add << "" << 2 << "0.00"
                                             << "0.00";
    QTest::newRow("return line, cash typed") << int(WhileOpen::ReturnLine) << "50" << -1 << "0.00"
                                             << "0.01";
    QTest::newRow("quantity edited") << int(WhileOpen::EditQuantity) << "100" << -1 << "0.00"
                                     << "-19.98";
}

void TestPaymentDialog::followsTheLiveTotal()
{
    QFETCH(int, whileOpen);
    QFETCH(QString, cash);
    QFETCH(int, optionIndex);
    QFETCH(QString, card);
    QFETCH(QString, change);
    OpenPayment p;
    auto &dlg = p.dlg;
    QSignalSpy shown(&dlg, &TcobrarDlg::cambioChanged);
    dlg.show();
    QCOMPARE(shown.last().at(0).toString(), QString("0.00"));

    changeSaleWhileOpen(p, WhileOpen(whileOpen));
    if (optionIndex >= 0)
        windowdriver::choose(p.w<RadioGroup>("Ropcionpago"), optionIndex);
    if (!cash.isEmpty())
        windowdriver::typeInto(p.w<QLineEdit>("ecobra"), cash);
    // Amounts are compared as the dialog formats them, so the rows can be written with C-locale
    // decimals.
    QCOMPARE(p.w<QLineEdit>("EpagoTarj")->text(), Money::parse(card, QLocale::c())->toString());
    QCOMPARE(shown.last().at(0).toString(), change);

    // What OK stores is the total of that moment, with the lines of that moment.
    QString asked;
    // Rows that leave cash short make OK ask whether to save; answering yes lets every row reach
    // the stored check.
    windowdriver::answerNextBox("&Si", &asked);
    p.w<QPushButton>("OKBtn")->click();
    // An added or returned unit makes a second stored line; an edited quantity stays on the one
    // line.
    QCOMPARE(scalar(p.t.dm.DB, "SELECT COUNT(*) FROM DETALLE_DOC").toInt(),
             whileOpen == int(WhileOpen::AddLine) || whileOpen == int(WhileOpen::ReturnLine) ? 2
                                                                                             : 1);
}

void TestPaymentDialog::underpayment_data()
{
    QTest::addColumn<bool>("lineAdded"); // while the dialog is open
    QTest::addColumn<QString>("cash");   // empty: the preset is kept
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("missing"); // empty: nothing is asked
    QTest::newRow("covered") << false << "" << false << "";
    QTest::newRow("more than the total") << false << "100" << false << "";
    QTest::newRow("short, saved anyway") << false << "50" << true << "9.99";
    QTest::newRow("short, refused") << false << "50" << false << "9.99";
    // The preset 59.99 stays while the total rises to 69.99, so 10.00 is missing although nothing
    // was typed.
    QTest::newRow("preset left short by a new line") << true << "" << false << "10.00";
    // A blank value is not empty, so it is typed; trimmed, it types nothing, and the whole 59.99
    // is missing.
    QTest::newRow("empty cash box") << false << " " << false << "59.99";
}

void TestPaymentDialog::underpayment()
{
    QFETCH(bool, lineAdded);
    QFETCH(QString, cash);
    QFETCH(bool, answer);
    QFETCH(QString, missing);
    OpenPayment p;
    auto &dlg = p.dlg;
    QStringList asked;
    // Every box gets the same answer, and asked records each question, so an unexpected second box
    // would show up in the comparison.
    windowdriver::answerEveryBox(answer ? "&Si" : "&No", &asked);
    dlg.show();
    if (lineAdded)
        changeSaleWhileOpen(p, WhileOpen::AddLine);
    if (!cash.isEmpty())
        windowdriver::typeInto(p.w<QLineEdit>("ecobra"), cash.trimmed());
    p.w<QPushButton>("OKBtn")->click();
    // The sale is stored when nothing was asked, or when the cashier agreed to save it short.
    const bool stored = missing.isEmpty() || answer;
    if (missing.isEmpty()) {
        QVERIFY(asked.isEmpty());
    } else {
        QCOMPARE(
            asked,
            QStringList{QString("El pago no cubre el total (faltan %1). ¿Guardar la venta igual?")
                            .arg(Money::parse(missing, QLocale::c())->toString())});
    }
    QCOMPARE(scalar(p.t.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), stored ? 1 : 0);
    QCOMPARE(p.sale.isEmpty(), stored);
    QCOMPARE(dlg.isVisible(), !stored);
}

void TestPaymentDialog::mixes_data()
{
    // The customer of the sale: "" the initial one, else "limit[,owed]" for a customer whose
    // credit limit is that, owing that on the account already.
    QTest::addColumn<QString>("customer");
    // What the cashier does: "option N", "card X", "cash X", "add METHOD AMOUNT [REFERENCE]
    // [xINSTALMENTS]", "remove" (the list's current payment, by the Delete key).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("refused"); // a part of the message; empty: OK stores the sale
    QTest::addColumn<QString>("stored");  // method:amount [reference] [xinstalments] ...|change
    // The sale is 59.99. Methods: 1 cash, 2 debit, 3 credit (instalments), 4 transfer, 6 account.
    QTest::newRow("cash + debit") << "" << QStringList{"option 2", "card 40"} << ""
                                  << "1:19.99 2:40.00|0.00";
    QTest::newRow("two cards") << "" << QStringList{"option 1", "add 3 20.00 x3"} << ""
                               << "2:39.99 3:20.00 x3|0.00";
    QTest::newRow("four methods") << ""
                                  << QStringList{"option 2", "card 10", "add 4 20 OP-1",
                                                 "add 3 15 x3"}
                                  << ""
                                  << "1:14.99 2:10.00 3:15.00 x3 4:20.00 OP-1|0.00";
    QTest::newRow("transfer with reference") << "" << QStringList{"add 4 59.99 OP-4411"} << ""
                                             << "4:59.99 OP-4411|0.00";
    QTest::newRow("credit in instalments") << "" << QStringList{"add 3 59.99 1234 x6"} << ""
                                           << "3:59.99 1234 x6|0.00";
    QTest::newRow("transfer, the rest in cash with change")
        << "" << QStringList{"add 4 9.99", "cash 100"} << ""
        << "1:100.00 4:9.99|50.00";
    QTest::newRow("a payment removed before OK") << "" << QStringList{"add 4 20", "remove"} << ""
                                                 << "1:59.99|0.00";
    // 40.00 owed plus 59.99 makes 99.99, within the limit of 100.00; with 50.00 owed, the 109.99
    // goes past it and is refused.
    QTest::newRow("account within the limit") << "100.00,40.00" << QStringList{"add 6 59.99"} << ""
                                              << "6:59.99|0.00";
    QTest::newRow("account over the limit refused")
        << "100.00,50.00" << QStringList{"add 6 59.99"} << "supera su límite de crédito"
        << "";
    QTest::newRow("account for CONSUMIDOR FINAL refused")
        << "" << QStringList{"add 6 59.99"} << "CONSUMIDOR FINAL no tiene cuenta"
        << "";
    QTest::newRow("change only from cash: transfer over the total")
        << "" << QStringList{"add 4 70"} << "Transferencia no da vuelto"
        << "";
    QTest::newRow("change only from cash: card over the total")
        << "" << QStringList{"option 1", "card 70"} << "Tarjeta de débito no da vuelto"
        << "";
}

void TestPaymentDialog::mixes()
{
    QFETCH(QString, customer);
    QFETCH(QStringList, steps);
    QFETCH(QString, refused);
    QFETCH(QString, stored);
    OpenPayment p;
    const QSqlDatabase &db = p.t.dm.DB;
    if (!customer.isEmpty()) {
        const QStringList figures = customer.split(',');
        const int id = testdb::addCustomer(db, {0, "PÉREZ", "Ana", ""});
        // The credit limit is set directly; earlier debt comes from a sale stored on account
        // (method 6) under the same customer.
        testdb::run(db, "UPDATE CLIENTES SET LIMITE_CREDITO = :l WHERE ID = :id",
                    {{":l", figures.first().toDouble()}, {":id", id}});
        if (figures.size() > 1) {
            OpenSale earlier;
            earlier.setDocument("C", id, "PÉREZ");
            QVERIFY(earlier.addLine(
                SaleLine::manual("VARIOS", *Money::parse(figures[1], QLocale::c()), 1)));
            GuardarDocumento(db, earlier, kOperador,
                             {"CAJA1", PagoDocumento{{{6, earlier.total(), {}, 0}}, Money()}});
        }
        p.sale.setDocument("C", id, "PÉREZ");
    }
    QStringList told;
    windowdriver::answerEveryBox("OK", &told);
    windowdriver::showOnScreen(&p.dlg);
    for (const QString &step : steps) {
        // Steps are split on single spaces, so references and amounts must not contain spaces.
        const QStringList w = step.split(' ');
        const auto amount = [](const QString &a) {
            return Money::parse(a, QLocale::c())->toString();
        };
        if (w[0] == "option") {
            windowdriver::choose(p.w<RadioGroup>("Ropcionpago"), w[1].toInt());
        } else if (w[0] == "card") {
            windowdriver::typeInto(p.w<QLineEdit>("EpagoTarj"), amount(w[1]));
        } else if (w[0] == "cash") {
            windowdriver::typeInto(p.w<QLineEdit>("ecobra"), amount(w[1]));
        } else if (w[0] == "add") {
            auto *medio = p.w<QComboBox>("CMedio");
            // Methods are chosen by their id, kept as item data, not by their position in the
            // combo box.
            medio->setCurrentIndex(medio->findData(w[1].toInt()));
            windowdriver::typeInto(p.w<QLineEdit>("EImporte"), amount(w[2]));
            // Extra words after the amount: one starting with x sets the instalments, any other is
            // typed as the reference.
            for (const QString &extra : w.mid(3)) {
                if (extra.startsWith('x'))
                    p.w<QSpinBox>("ECuotas")->setValue(extra.mid(1).toInt());
                else
                    windowdriver::typeInto(p.w<QLineEdit>("EReferencia"), extra);
            }
            p.w<QPushButton>("BAgregar")->click();
        } else if (w[0] == "remove") {
            // Delete removes the list's current payment, which is the one just added.
            QTest::keyClick(p.w<QListWidget>("LPagos"), Qt::Key_Delete);
        }
    }
    if (QTest::currentDataTag() == QLatin1String("four methods"))
        windowdriver::shoot(&p.dlg, "cobro-cuatro-medios");
    // A payment refused when added is not in the list; the boxes' are refused at OK.
    if (told.isEmpty())
        p.w<QPushButton>("OKBtn")->click();
    if (!refused.isEmpty()) {
        QVERIFY2(!told.isEmpty() && told.first().contains(refused), qPrintable(told.join('\n')));
        // No document of the refused sale exists; only the earlier debt sale, when the row has
        // one, is counted.
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DOCUMENTOS WHERE ID_CLIENTE = :c",
                        {{":c", p.sale.customerId()}})
                     .toInt(),
                 customer.contains(',') ? 1 : 0);
        QVERIFY(p.dlg.isVisible());
        return;
    }
    QVERIFY2(told.isEmpty(), qPrintable(told.join('\n')));
    QVERIFY(p.sale.isEmpty());
    // A null reference or null instalments makes its concatenation null, so COALESCE drops that
    // part from the text.
    const QString payments =
        testdb::rows(
            db, "SELECT p.ID_MEDIO || ':' || p.IMPORTE || COALESCE(' ' || p.REFERENCIA, '') "
                "|| COALESCE(' x' || p.CUOTAS, '') FROM PAGOS p JOIN DOCUMENTOS d ON d.IDF = p.IDF "
                "WHERE d.IDF = (SELECT MAX(IDF) FROM DOCUMENTOS) ORDER BY p.ID_MEDIO")
            .join(' ');
    // The change stored in VUELTO is appended after "|" to match the row's expected text.
    QCOMPARE(
        payments + '|'
            + scalar(db,
                     "SELECT CAST(VUELTO AS VARCHAR(24)) FROM DOCUMENTOS ORDER BY IDF DESC ROWS 1")
                  .toString(),
        stored);
}

void TestPaymentDialog::kindsWithoutPayment_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("said");
    QTest::newRow("quotation") << "P"
                               << "Presupuesto: no se cobra; se guarda sin pago.";
    QTest::newRow("delivery note") << "R"
                                   << "Remito: no se cobra; se guarda sin pago.";
}

// A kind that takes no money shows no amounts, asks nothing about them and is stored without a
// payment; the next sale of another kind is paid as usual.
void TestPaymentDialog::kindsWithoutPayment()
{
    QFETCH(QString, letter);
    QFETCH(QString, said);
    OpenPayment p;
    QSignalSpy change(&p.dlg, &TcobrarDlg::cambioChanged);
    // Letters P and R make the sale a kind that takes no money, so the dialog hides every amount
    // widget.
    p.sale.setDocument(letter, OpenSale::kInitialCustomerId, OpenSale::kInitialCustomer);
    windowdriver::showOnScreen(&p.dlg);
    const auto *note = p.dlg.findChild<QLabel *>("LsinCobro");
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), said);
    QVERIFY(!p.w<RadioGroup>("Ropcionpago")->isVisible());
    QVERIFY(!p.w<QLineEdit>("ecobra")->isVisible());
    QVERIFY(!p.w<QLineEdit>("EpagoTarj")->isVisible());
    QCOMPARE(change.last().at(0).toString(), QString("0.00"));
    // With no amounts to type, focus goes straight to OK.
    QCOMPARE(p.dlg.focusWidget(), p.w<QPushButton>("OKBtn"));
    QStringList asked;
    // Any question answered "No" would stop the store, so storing together with an empty asked
    // list proves nothing was asked.
    windowdriver::answerEveryBox("&No", &asked);
    p.w<QCheckBox>("Chk1")->setChecked(false);
    p.w<QPushButton>("OKBtn")->click();
    QVERIFY(asked.isEmpty());
    QVERIFY(p.sale.isEmpty());
    // Stored at the full 59.99 with no change and no PAGOS rows.
    QCOMPARE(scalar(p.t.dm.DB, "SELECT TRIM(LETRA) || '|' || TOTAL || '|' || VUELTO || '|' || "
                               "(SELECT COUNT(*) FROM PAGOS) FROM DOCUMENTOS")
                 .toString(),
             letter + "|59.99|0.00|0");

    // Back to letter C, the same dialog must show its payment widgets again.
    p.sale.setDocument("C", OpenSale::kInitialCustomerId, OpenSale::kInitialCustomer);
    QVERIFY(p.sale.addLine(SaleLine::manual("VARIOS", Money::fromUnits(1000), 1)));
    p.dlg.show();
    QVERIFY(!note->isVisible());
    QVERIFY(p.w<QLineEdit>("ecobra")->isVisible());
    QVERIFY(p.w<RadioGroup>("Ropcionpago")->isVisible());
}

QTEST_MAIN(TestPaymentDialog)
#include "test_payment_dialog.moc"
