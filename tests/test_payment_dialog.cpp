#include "Checkout.h"
#include "CounterFixture.h"
#include "RadioGroup.h"
#include "TcobrarDlg.h"
#include "WindowDriver.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using testdb::scalar;

namespace {

using testdb::kOperador;

// The payment dialog over an open sale of 59.99, wired to close the sale as the program does;
// printed holds what was sent to printing.
struct OpenPayment : CounterFixture
{
    OpenPayment()
    {
        testdb::addArticle(t.dm.DB, {10, "779", "LECHE ENTERA", 10.00, 21, 1, {}, {}});
        testdb::addArticle(t.dm.DB, {12, "999", "CARO", 123456.78, 21, 1, {}, {}});
        sale.addLine(SaleLine::manual("VARIOS", Money::fromUnits(5999), 1));
        cobrarCon(dlg, checkout);
    }
    QList<QPair<int, QString>> printed;
    Checkout checkout{t.dm.DB, sale, kOperador, options,
                      {[this] { dlg.ventaGuardada(); }, {},
                       [this](int idf, const QString &letra) { printed.append({idf, letra}); }}};
    TcobrarDlg dlg{sale};
};

// What the cashier does at the counter while the payment dialog is open.
enum class WhileOpen { Nothing, AddLine, ReturnLine, EditQuantity };

void changeSaleWhileOpen(OpenPayment &p, WhileOpen what)
{
    switch (what) {
    case WhileOpen::Nothing:
        break;
    case WhileOpen::AddLine:
        QVERIFY(p.sale.addLine(SaleLine::article(p.articulo("779"), Quantity::fromUnits(1000))));
        break;
    case WhileOpen::ReturnLine:
        QVERIFY(p.sale.addLine(SaleLine::giveBack(p.articulo("779"))));
        break;
    case WhileOpen::EditQuantity:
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
    void kindsWithoutPayment_data();
    void kindsWithoutPayment();
};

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
    windowdriver::answerNextBox("OK", &told);
    dlg.show();
    dlg.OKBtnClick();
    QVERIFY(told.contains("no hay nada que cobrar"));
    QCOMPARE(given.size(), 0);
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 0);
    dlg.hide();

    QVERIFY(sale.addLine(SaleLine::article(p.articulo("999"), Quantity::fromUnits(1000))));
    dlg.show();
    QCOMPARE(dlg.ecobra->text(), Money::fromUnits(12345678).toString());
    QCOMPARE(change.last().at(0).toString(), QString("0.00"));
    dlg.ecobra->clear();
    QTest::keyClicks(dlg.ecobra, "200000");
    QCOMPARE(change.last().at(0).toString(), QString("76543.22"));
    windowdriver::choose(dlg.Ropcionpago, 1);
    QVERIFY(!dlg.ecobra->isVisible());
    QVERIFY(dlg.EpagoTarj->isVisible());
    QCOMPARE(change.last().at(0).toString(), QString("0.00"));
    const qsizetype changesShown = change.size();
    dlg.OKBtn->click();
    const Cobro cobro = given.last().at(0).value<Cobro>();
    QCOMPARE(cobro.opcion, Payment::Tarjeta);
    QCOMPARE(cobro.tarjeta, Money::fromUnits(12345678));
    QVERIFY(cobro.efectivo.isZero());
    QVERIFY(cobro.imprimir);
    // The change stays on the counter's display for the cashier to count out: storing the sale
    // (which empties it) shows no other.
    QCOMPARE(change.size(), changesShown);
    QCOMPARE(scalar(t.dm.DB, "SELECT CAST(TOTAL AS VARCHAR(24)) FROM DOCUMENTOS").toString(), QString("123456.78"));
    QVERIFY(sale.isEmpty());
    QVERIFY(!dlg.isVisible());
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed.first().second, QString("C"));

    // Not printed when the box is cleared; the box keeps its state.
    QVERIFY(sale.addLine(SaleLine::article(p.articulo("779"), Quantity::fromUnits(1000))));
    dlg.show();
    dlg.Chk1->setChecked(false);
    dlg.OKBtn->click();
    QVERIFY(!given.last().at(0).value<Cobro>().imprimir);
    QCOMPARE(printed.size(), 1);
    dlg.show();
    QVERIFY(!dlg.Chk1->isChecked());
    QCOMPARE(dlg.Ropcionpago->itemIndex(), 0);
}

void TestPaymentDialog::staysUpWhenTheSaleIsNotStored()
{
    OpenPayment p;
    auto &t = p.t;
    auto &sale = p.sale;
    auto &dlg = p.dlg;
    testdb::run(t.dm.DB, "CREATE EXCEPTION SIN_VENTAS 'sin ventas'");
    testdb::run(t.dm.DB, "CREATE TRIGGER NO_DOCS FOR DOCUMENTOS BEFORE INSERT POSITION 10 AS BEGIN "
                         "EXCEPTION SIN_VENTAS; END");
    dlg.show();
    QString shown;
    windowdriver::answerNextBox("OK", &shown);
    dlg.OKBtnClick();
    QVERIFY2(shown.contains("La venta no se guardó") && shown.contains("sin ventas"), qPrintable(shown));
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.isEnabled());
    QCOMPARE(sale.rowCount(), 1);
    QCOMPARE(sale.total().units(), 5999);
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 0);
}


void TestPaymentDialog::followsTheLiveTotal_data()
{
    QTest::addColumn<int>("whileOpen");
    QTest::addColumn<QString>("cash"); // typed after the change; empty: the preset is kept
    QTest::addColumn<int>("optionIndex");   // chosen after the change; -1: none
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("change");
    const int add = int(WhileOpen::AddLine);
    // Opened at 59.99; one more line makes 69.99.
    QTest::newRow("line added, cash typed") << add << "100" << -1 << "0.00" << "30.01";
    QTest::newRow("line added, preset cash") << add << "" << -1 << "0.00" << "-10.00";
    QTest::newRow("line added, card chosen") << add << "" << 1 << "69.99" << "0.00";
    QTest::newRow("line added, both chosen") << add << "" << 2 << "0.00" << "0.00";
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
        windowdriver::choose(dlg.Ropcionpago, optionIndex);
    if (!cash.isEmpty())
        windowdriver::typeInto(dlg.ecobra, cash);
    QCOMPARE(dlg.EpagoTarj->text(), Money::parse(card, QLocale::c())->toString());
    QCOMPARE(shown.last().at(0).toString(), change);

    // What OK stores is the total of that moment, with the lines of that moment.
    QString asked;
    windowdriver::answerNextBox("&Si", &asked);
    dlg.OKBtn->click();
    QCOMPARE(scalar(p.t.dm.DB, "SELECT COUNT(*) FROM DETALLE_DOC").toInt(),
             whileOpen == int(WhileOpen::AddLine) || whileOpen == int(WhileOpen::ReturnLine) ? 2 : 1);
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
    QTest::newRow("preset left short by a new line") << true << "" << false << "10.00";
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
    windowdriver::answerEveryBox(answer ? "&Si" : "&No", &asked);
    dlg.show();
    if (lineAdded)
        changeSaleWhileOpen(p, WhileOpen::AddLine);
    if (!cash.isEmpty())
        windowdriver::typeInto(dlg.ecobra, cash.trimmed());
    dlg.OKBtn->click();
    const bool stored = missing.isEmpty() || answer;
    if (missing.isEmpty()) {
        QVERIFY(asked.isEmpty());
    } else {
        QCOMPARE(asked, QStringList{QString("El pago no cubre el total (faltan %1). ¿Guardar la venta igual?")
                                        .arg(Money::parse(missing, QLocale::c())->toString())});
    }
    QCOMPARE(scalar(p.t.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), stored ? 1 : 0);
    QCOMPARE(p.sale.isEmpty(), stored);
    QCOMPARE(dlg.isVisible(), !stored);
}

void TestPaymentDialog::kindsWithoutPayment_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("said");
    QTest::newRow("quotation") << "P" << "Presupuesto: no se cobra; se guarda sin pago.";
    QTest::newRow("delivery note") << "R" << "Remito: no se cobra; se guarda sin pago.";
}

// A kind that takes no money shows no amounts, asks nothing about them and is stored without a
// payment; the next sale of another kind is paid as usual.
void TestPaymentDialog::kindsWithoutPayment()
{
    QFETCH(QString, letter);
    QFETCH(QString, said);
    OpenPayment p;
    QSignalSpy change(&p.dlg, &TcobrarDlg::cambioChanged);
    p.sale.setDocument(letter, OpenSale::kInitialCustomerId, OpenSale::kInitialCustomer);
    windowdriver::showOnScreen(&p.dlg);
    const auto *note = p.dlg.findChild<QLabel *>("LsinCobro");
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), said);
    QVERIFY(!p.dlg.Ropcionpago->isVisible());
    QVERIFY(!p.dlg.ecobra->isVisible());
    QVERIFY(!p.dlg.EpagoTarj->isVisible());
    QCOMPARE(change.last().at(0).toString(), QString("0.00"));
    QCOMPARE(p.dlg.focusWidget(), p.dlg.OKBtn);
    QStringList asked;
    windowdriver::answerEveryBox("&No", &asked);
    p.dlg.Chk1->setChecked(false);
    p.dlg.OKBtn->click();
    QVERIFY(asked.isEmpty());
    QVERIFY(p.sale.isEmpty());
    QCOMPARE(scalar(p.t.dm.DB, "SELECT TRIM(LETRA) || '|' || TOTAL || '|' || PAGO_EFECTIVO || '|' || "
                               "PAGO_TARJETA || '|' || VUELTO FROM DOCUMENTOS")
                 .toString(),
             letter + "|59.99|0.00|0.00|0.00");

    p.sale.setDocument("C", OpenSale::kInitialCustomerId, OpenSale::kInitialCustomer);
    QVERIFY(p.sale.addLine(SaleLine::manual("VARIOS", Money::fromUnits(1000), 1)));
    p.dlg.show();
    QVERIFY(!note->isVisible());
    QVERIFY(p.dlg.ecobra->isVisible());
    QVERIFY(p.dlg.Ropcionpago->isVisible());
}

QTEST_MAIN(TestPaymentDialog)
#include "test_payment_dialog.moc"
