/*
 * Tests a customer's current account against a scratch database: the balance and movement list, a
 * payment stored as a receipt with its payment rows, refused payments, the customers window, the
 * printed receipt and the balances report and spreadsheet. Each test builds its own TestDatabase,
 * adds customers with addCustomer and seeds documents and receipts through store. Store writes
 * PAGOS rows for documents and calls receivePayment for receipts. Results are read back through
 * the customerAccount functions and through raw SQL with rows and scalar. Window tests queue their
 * dialog actions with whenShown before the click that opens the modal dialog, because that click
 * does not return until the dialog closes.
 */
#include "AccountReports.h"
#include "CustomerAccount.h"
#include "CustomersWindow.h"
#include "DbError.h"
#include "DocumentPrinter.h"
#include "PdfText.h"
#include "PrintFixture.h"
#include "RecordsFixture.h"
#include "ReportEngine.h"
#include "Templates.h"
#include "TestTables.h"
#include "WindowDriver.h"

#include <QApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace customerAccount;
using testdb::addCustomer;
using testdb::rows;
using testdb::scalar;

namespace {

// Payment method ids as stored in PAGOS.ID_MEDIO; the kCuenta rows are what put a document on the
// customer's account.
constexpr int kEfectivo = 1;
constexpr int kTransferencia = 4;
constexpr int kCuenta = 6;

// One entry of an account in a table: a document (letter) of the customer paid partly on
// account and partly in cash, or a receipt (letter empty) paid in cash.
struct Entry
{
    // An empty letter makes store record the entry as a receipt through receivePayment instead of
    // as a document.
    QString letter;
    // Amounts are text parsed by m(); for a receipt this is the amount received in cash.
    const char *onAccount;
    // Part of a document paid in cash; it adds to the document total but not to the account
    // balance.
    const char *cash = "0";
    // Defaults to customer 2, the one whose account the tests read.
    int customer = 2;
};
using Entries = QList<Entry>;

// Stores the entries as the counter and the customers window leave them, a minute apart.
void store(const QSqlDatabase &db, const Entries &entries)
{
    // Each entry first adds 60 seconds, so the first is stamped 09:01 and later entries sort after
    // earlier ones.
    QDateTime when(QDate(2026, 3, 2), QTime(9, 0));
    for (const Entry &e : entries) {
        when = when.addSecs(60);
        if (e.letter.isEmpty()) {
            PaymentReceived p;
            p.idCliente = e.customer;
            p.pagos = {{kEfectivo, m(e.onAccount), {}, 0}};
            p.caja = QStringLiteral("CAJA 1");
            p.when = when;
            receivePayment(db, p);
            continue;
        }
        // The document total is account plus cash, e.g. B with 60.00 and 40.00 is stored as 100.00
        // with one PAGOS row of each method.
        const Money account = m(e.onAccount);
        const Money cash = m(e.cash);
        const int idf = testdb::storeDocument(
            db, {e.letter, 0, when, e.customer, 1, (account + cash).toString(QLocale::c()), {}});
        for (const auto &[medio, amount] :
             {std::pair{kCuenta, account}, std::pair{kEfectivo, cash}}) {
            // Zero parts get no PAGOS row, so a cash-only sale leaves no kCuenta row and never
            // reaches the account.
            if (!amount.isZero())
                testdb::run(
                    db,
                    "INSERT INTO PAGOS (IDF, ID_MEDIO, IMPORTE) VALUES (:idf, :medio, :importe)",
                    {{":idf", idf}, {":medio", medio}, {":importe", amount.toDouble()}});
        }
    }
}

// Renders each movement as comprobante|debe|haber|saldo in the C locale, so the expected strings
// in the data rows do not depend on the machine's locale.
QStringList shown(const std::vector<Movement> &movements)
{
    QStringList out;
    for (const Movement &mv : movements)
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(mv.comprobante, mv.debe.toString(QLocale::c()),
                        mv.haber.toString(QLocale::c()), mv.saldo.toString(QLocale::c()));
    return out;
}

// Runs action once the dialog it opens is up (a modal dialog blocks the caller).
template <class Dialog, class Action>
void whenShown(Action action)
{
    // The zero-delay timer fires inside the modal dialog's own event loop, after the caller has
    // blocked on the click that opens it.
    QTimer::singleShot(0, [action] {
        // Waits until the dialog is actually the active modal widget before acting on it.
        QTRY_VERIFY(qobject_cast<Dialog *>(QApplication::activeModalWidget()));
        action(qobject_cast<Dialog *>(QApplication::activeModalWidget()));
    });
}

} // namespace

// A customer's current account: its balance and movements, payments received as receipts, the
// customers window over them, the printed receipt and the list of balances.
class TestCustomerAccount : public QObject
{
    Q_OBJECT

private slots:
    void balanceAndMovements_data();
    void balanceAndMovements();
    void receiptStoredOnceWithItsPayments();
    void paymentRefused_data();
    void paymentRefused();
    void windowShowsTheAccountAndTakesAPayment();
    void windowRefusesWalkInAndZero();
    void receiptPrintedAndReadBack();
    void balancesPrintedAndExported();
};

void TestCustomerAccount::balanceAndMovements_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QStringList>("movements");

    // Each row gives the expected balance of customer 2 and its movements in order, with each
    // running saldo the previous one plus debe minus haber.
    QTest::newRow("sale on account")
        << Entries{{"C", "100.00"}} << "100.00" << QStringList{"Ticket C Nº 1|100.00|0.00|100.00"};
    QTest::newRow("only the part on account counts")
        << Entries{{"B", "60.00", "40.00"}} << "60.00"
        << QStringList{"Factura B Nº 1|60.00|0.00|60.00"};
    QTest::newRow("credit note on account lowers it")
        << Entries{{"C", "100.00"}, {"NC", "30.00"}} << "70.00"
        << QStringList{"Ticket C Nº 1|100.00|0.00|100.00", "Nota de Credito Nº 2|0.00|30.00|70.00"};
    // Traced: 100.00 debit, the receipt credits 40.50 giving 59.50, then a 10.00 A invoice gives
    // 69.50; the receipt is numbered 1 on its own series while documents continue at 2.
    QTest::newRow("payment received")
        << Entries{{"C", "100.00"}, {"", "40.50"}, {"A", "10.00"}} << "69.50"
        << QStringList{"Ticket C Nº 1|100.00|0.00|100.00", "Recibo Nº 1|0.00|40.50|59.50",
                       "Factura A Nº 2|10.00|0.00|69.50"};
    // The receipt can exceed the debt, giving a negative balance of 10.00 − 25.00 = −15.00.
    QTest::newRow("paid more than owed")
        << Entries{{"C", "10.00"}, {"", "25.00"}} << "-15.00"
        << QStringList{"Ticket C Nº 1|10.00|0.00|10.00", "Recibo Nº 1|0.00|25.00|-15.00"};
    QTest::newRow("a quotation takes no money")
        << Entries{{"P", "80.00"}} << "0.00" << QStringList{"Presupuesto Nº 1|0.00|0.00|0.00"};
    // The cash sale writes only a kEfectivo row and the 75.00 belongs to customer 3, so customer 2
    // ends with no movements at all.
    QTest::newRow("cash sales and other customers stay out")
        << Entries{{"C", "0", "500.00"}, {"C", "75.00", "0", 3}} << "0.00" << QStringList{};
}

void TestCustomerAccount::balanceAndMovements()
{
    QFETCH(Entries, entries);
    QFETCH(QString, balance);
    QFETCH(QStringList, movements);
    TestDatabase t;
    addCustomer(t.dm.DB, {2, "PÉREZ", "ANA"});
    addCustomer(t.dm.DB, {3, "ZAPATA"});
    store(t.dm.DB, entries);
    QCOMPARE(customerAccount::balance(t.dm.DB, 2), m(balance.toLatin1()));
    QCOMPARE(shown(customerAccount::movements(t.dm.DB, 2)), movements);
    // The list of balances agrees with each account and leaves out the settled ones.
    Money total;
    // Settled accounts must not appear, and every listed saldo must match balance() for the same
    // customer.
    for (const CustomerBalance &b : balances(t.dm.DB)) {
        QVERIFY(!b.saldo.isZero());
        QCOMPARE(b.saldo, customerAccount::balance(t.dm.DB, b.idCliente));
        total += b.saldo;
    }
    // Only customers 2 and 3 receive entries in these rows, so their two balances must add up to
    // the listed total.
    QCOMPARE(total, customerAccount::balance(t.dm.DB, 2) + customerAccount::balance(t.dm.DB, 3));
}

void TestCustomerAccount::receiptStoredOnceWithItsPayments()
{
    TestDatabase t;
    addCustomer(t.dm.DB, {2, "PÉREZ"});
    PaymentReceived p;
    p.idCliente = 2;
    p.pagos = {{kEfectivo, m("50.00"), {}, 0}, {kTransferencia, m("30.25"), "OP 7781", 0}};
    p.caja = "CAJA 2";
    p.idOperador = 1;
    p.token = "5f0c7c8e-8f7e-4a9e-9a51-7f3c2b1d0e01";
    p.when = QDateTime(QDate(2026, 3, 2), QTime(10, 15, 0));

    // The receipt total is the sum of its payments: 50.00 + 30.25 = 80.25.
    const StoredReceipt first = receivePayment(t.dm.DB, p);
    QCOMPARE(first.numero, 1);
    QVERIFY(!first.yaGuardado);
    // The same payment tried again, as after an answer lost on the way, is found stored.
    const StoredReceipt again = receivePayment(t.dm.DB, p);
    QCOMPARE(again.id, first.id);
    QVERIFY(again.yaGuardado);
    // A new token with the same data is a new receipt and takes the next number.
    p.token = "5f0c7c8e-8f7e-4a9e-9a51-7f3c2b1d0e02";
    QCOMPARE(receivePayment(t.dm.DB, p).numero, 2);

    QCOMPARE(rows(t.dm.DB, "SELECT NUMERO, FECHA, HORA, ID_CLIENTE, ID_OPERADOR, CAJA, IMPORTE "
                           "FROM RECIBOS ORDER BY NUMERO"),
             QStringList({"1|2026-03-02|10:15:00.000|2|1|CAJA 2|80.25",
                          "2|2026-03-02|10:15:00.000|2|1|CAJA 2|80.25"}));
    // PAGOS rows of the receipt keep their order, method and reference; the cash row had no
    // reference, so its last field is empty.
    QCOMPARE(rows(t.dm.DB, QStringLiteral("SELECT ID_MEDIO, IMPORTE, REFERENCIA FROM PAGOS "
                                          "WHERE ID_RECIBO = %1 ORDER BY ID")
                               .arg(first.id)),
             QStringList({"1|50|", "4|30.25|OP 7781"}));
    // Two receipts of 80.25 with no sales leave the account at −160.50.
    QCOMPARE(customerAccount::balance(t.dm.DB, 2), m("-160.50"));
}

void TestCustomerAccount::paymentRefused_data()
{
    QTest::addColumn<int>("customer");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("reason");

    QTest::newRow("walk-in customer") << 1 << kEfectivo << "10.00"
                                      << "no tiene cuenta corriente";
    QTest::newRow("no such customer") << 99 << kEfectivo << "10.00"
                                      << "no existe";
    // Zero and negative amounts both give the same refusal text.
    QTest::newRow("amount zero") << 2 << kEfectivo << "0"
                                 << "mayor que cero";
    QTest::newRow("amount below zero") << 2 << kEfectivo << "-5.00"
                                       << "mayor que cero";
    // Paying an account with the account method itself is refused.
    QTest::newRow("the account itself") << 2 << kCuenta << "10.00"
                                        << "elija otro medio";
    QTest::newRow("inactive method") << 2 << kTransferencia << "10.00"
                                     << "no está activo";
    QTest::newRow("unknown method") << 2 << 77 << "10.00"
                                    << "no existe";
}

void TestCustomerAccount::paymentRefused()
{
    QFETCH(int, customer);
    QFETCH(int, method);
    QFETCH(QString, amount);
    QFETCH(QString, reason);
    TestDatabase t;
    addCustomer(t.dm.DB, {2, "PÉREZ"});
    // Deactivates method 4 so the "inactive method" row has an inactive method to try.
    testdb::run(t.dm.DB, "UPDATE MEDIOS_PAGO SET ACTIVO = 0 WHERE ID = 4");
    PaymentReceived p;
    p.idCliente = customer;
    p.pagos = {{method, m(amount.toLatin1()), {}, 0}};
    try {
        receivePayment(t.dm.DB, p);
        // Reaching here means the payment was accepted, which fails the row.
        QFAIL("stored");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
    }
    // After any refusal neither a receipt nor a payment row may be left behind.
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM RECIBOS").toInt(), 0);
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM PAGOS").toInt(), 0);
}

void TestCustomerAccount::windowShowsTheAccountAndTakesAPayment()
{
    TestDatabase t;
    addCustomer(t.dm.DB, {2, "PÉREZ", "ANA"});
    // Balance traced: 1250.00 − 250.00 + 99.90 = 1099.90; the 10.00 paid in cash does not count,
    // hence 109990 units.
    store(t.dm.DB, {{"C", "1250.00"}, {"", "250.00"}, {"B", "99.90", "10.00"}});
    CustomersWindow c(t.dm.DB);
    c.options.setCaja("CAJA 3");
    windowdriver::showOnScreen(&c.w);
    recordsfixture::goTo(c.w.records().model(), "ID", 2);
    auto *saldo = c.w.findChild<QLineEdit *>("ESaldo");
    auto *movimientos = c.w.findChild<QTableView *>("movimientos");
    QVERIFY(saldo && movimientos);
    QCOMPARE(saldo->text(), Money::fromUnits(109990).toString());
    QCOMPARE(movimientos->model()->rowCount(), 3);
    // Column 4 of the last movement row is the running saldo, which must equal the balance field.
    QCOMPARE(movimientos->model()->index(2, 4).data().toString(), saldo->text());
    windowdriver::shoot(&c.w, "clientes-cuenta");

    // reciboGuardado carries the id of the stored receipt as its first argument.
    QSignalSpy printed(&c.w, &TFclientes::reciboGuardado);
    whenShown<QDialog>([](QDialog *d) {
        windowdriver::typeInto(d->findChild<QLineEdit *>("EImporte"),
                               Money::fromUnits(50000).toString());
        windowdriver::typeInto(d->findChild<QLineEdit *>("EReferencia"), "sobre 12");
        d->findChild<QPushButton *>("Btn_aceptar")->click();
    });
    // Blocks until the queued action clicks accept and the dialog closes.
    c.w.findChild<QPushButton *>("Btn_pago")->click();
    QCOMPARE(printed.size(), 1);
    // Number 2 because store already made receipt 1; the caja comes from the window options set
    // above.
    QCOMPARE(rows(t.dm.DB,
                  "SELECT R.NUMERO, R.CAJA, R.ID_OPERADOR, P.ID_MEDIO, P.IMPORTE, P.REFERENCIA "
                  "FROM RECIBOS R JOIN PAGOS P ON P.ID_RECIBO = R.ID WHERE R.NUMERO = 2"),
             QStringList{"2|CAJA 3|1|1|500|sobre 12"});
    QCOMPARE(printed.at(0).at(0).toInt(),
             scalar(t.dm.DB, "SELECT ID FROM RECIBOS WHERE NUMERO = 2").toInt());
    // 1099.90 − 500.00 = 599.90, and the receipt adds a fourth movement.
    QCOMPARE(saldo->text(), Money::fromUnits(59990).toString());
    QCOMPARE(movimientos->model()->rowCount(), 4);
}

void TestCustomerAccount::windowRefusesWalkInAndZero()
{
    TestDatabase t;
    addCustomer(t.dm.DB, {2, "PÉREZ"});
    CustomersWindow c(t.dm.DB);
    windowdriver::showOnScreen(&c.w);
    QPushButton *pago = c.w.findChild<QPushButton *>("Btn_pago");

    // Customer 1 is the walk-in customer, refused with a message box before any dialog opens.
    recordsfixture::goTo(c.w.records().model(), "ID", 1);
    QString shown;
    // The answer is armed before the click because the message box is modal too.
    windowdriver::answerNextBox("OK", &shown);
    pago->click();
    QVERIFY2(shown.contains("«CONSUMIDOR FINAL» no tiene cuenta corriente"), qPrintable(shown));

    // An amount of zero is refused inside the dialog, which stays up until cancelled.
    recordsfixture::goTo(c.w.records().model(), "ID", 2);
    QString refused;
    bool stayedUp = false;
    whenShown<QDialog>([&](QDialog *d) {
        windowdriver::typeInto(d->findChild<QLineEdit *>("EImporte"), "0");
        windowdriver::answerNextBox("OK", &refused);
        d->findChild<QPushButton *>("Btn_aceptar")->click();
        // Read after accept and before cancel: the dialog must still be visible after the refused
        // amount.
        stayedUp = d->isVisible();
        // Cancelling closes the dialog so the pago click below can return.
        d->findChild<QPushButton *>("Btn_cancelar")->click();
    });
    pago->click();
    QVERIFY(stayedUp);
    QCOMPARE(refused, QString("El importe recibido debe ser mayor que cero."));
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM RECIBOS").toInt(), 0);
}

void TestCustomerAccount::receiptPrintedAndReadBack()
{
    // A missing print queue fails the test instead of skipping it.
    if (QPrinterInfo::printerInfo(QStringLiteral("TarvoPDF")).isNull())
        QFAIL("the queue TarvoPDF is missing: run scripts/test-services.sh");
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    testdb::run(db, "UPDATE EMPRESA SET NOMBRE = 'ALMACÉN LA ESQUINA'");
    addCustomer(db, {2, "PÉREZ", "ANA", "27123456"});
    store(db, {{"C", "1000.00"}});
    // A number of its own in every run, so the text read back is this run's and no other's.
    const QString reference = QString::number(QDateTime::currentMSecsSinceEpoch());
    PaymentReceived p;
    p.idCliente = 2;
    p.pagos = {{kEfectivo, m("300.00"), {}, 0}, {kTransferencia, m("150.50"), reference, 0}};
    p.caja = "CAJA 1";
    p.idOperador = 1;
    const StoredReceipt r = receivePayment(db, p);

    const QString out = QStringLiteral("/tmp/tarvo-print/TarvoPDF.pdf");
    reports::PrintHooks hooks;
    // Replaces the print dialog: it selects the TarvoPDF queue and reports acceptance, so printing
    // runs without a user.
    hooks.printDialog = [](QPrinter &printer, QWidget *) {
        printer.setPrinterName(QStringLiteral("TarvoPDF"));
        return true;
    };
    const reports::PrintResult result = reports::ImprimirRecibo(reports::loadReceipt(db, r.id),
                                                                nullptr, hooks);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(result.outcome, reports::PrintOutcome::Printed);
    // Printing goes through the queue, so the file is polled for up to 60 seconds until it holds
    // this run's reference.
    QTRY_VERIFY_WITH_TIMEOUT(pdfText(out).contains(reference), 60000);
    const QString text = pdfText(out);
    printfixture::keep(out, "recibo");
    // The printed balance is 1000.00 − (300.00 + 150.50) = 549.50, and the total received is
    // 450.50.
    for (const QString &s :
         {QString("ALMACÉN LA ESQUINA"), QString("RECIBO"), QString("PÉREZ, ANA"),
          QString("27123456"), QString("Recibo Nº:"), QString("Efectivo"), m("300.00").toString(),
          QString("Transferencia"), m("150.50").toString(), QString("TOTAL RECIBIDO"),
          m("450.50").toString(), QString("Saldo de la cuenta"), m("549.50").toString()})
        QVERIFY2(text.contains(s), qPrintable(s));
}

void TestCustomerAccount::balancesPrintedAndExported()
{
    TestDatabase t;
    testdb::run(t.dm.DB, "UPDATE EMPRESA SET NOMBRE = 'ALMACÉN LA ESQUINA'");
    addCustomer(t.dm.DB, {2, "ZAPATA", "LUIS"});
    addCustomer(t.dm.DB, {3, "ÁLVAREZ", {}, "20111222"});
    addCustomer(t.dm.DB, {4, "MEDINA"});
    // Balances traced: customer 2 owes 1500.25, customer 3 80.00 − 100.00 = −20.00, and customer 4
    // 10.00 − 10.00 = 0, so only two lines and a total of 1480.25.
    store(t.dm.DB, {{"C", "1500.25", "0", 2},
                    {"C", "80.00", "0", 3},
                    {"", "100.00", "0", 3},
                    {"C", "10.00", "0", 4},
                    {"", "10.00", "0", 4}});
    const reports::ReportData data = reports::loadBalances(t.dm.DB, QDate(2026, 3, 2));
    QString error;
    // On failure the layout is empty and error holds the reason shown by QVERIFY2.
    const auto layout = reports::builtInTemplate(reports::kBalancesTemplate, &error);
    QVERIFY2(layout, qPrintable(error));
    const QString pdf = printfixture::scratchPdf("saldos");
    // writePdf and exportBalancesXlsx return an empty string on success and the error text
    // otherwise.
    QCOMPARE(reports::writePdf(reports::prepareReport(*layout, data), pdf), QString());
    printfixture::keep(pdf, "saldos");
    const QString text = pdfText(pdf);
    for (const QString &s : {QString("SALDOS DE CUENTAS CORRIENTES"), QString("02/03/2026"),
                             QString("ÁLVAREZ"), m("-20.00").toString(), QString("ZAPATA, LUIS"),
                             m("1500.25").toString(), QString("TOTAL"), m("1480.25").toString()})
        QVERIFY2(text.contains(s), qPrintable(s));
    QVERIFY(!text.contains("MEDINA"));

    // The suggested file name is built from the report date given to loadBalances.
    QCOMPARE(reports::suggestedBalancesName(data), QString("saldos-2026-03-02.xlsx"));
    const QString path = QDir(TestDatabase::scratchFolder()).filePath("saldos.xlsx");
    QCOMPARE(reports::exportBalancesXlsx(data, path), QString());

    QStringList cells;
    // Each spreadsheet row is joined with | so the whole sheet compares as one list, with empty
    // cells as empty fields.
    for (const QStringList &row : xlsxCells(path, "raw"))
        cells << row.join(u'|');
    // The reader splits cells at commas: "ZAPATA, LUIS" comes back as two. The settled account
    // (MEDINA) is left out; the date is a date (day 46083), the balances numbers.
    QCOMPARE(cells, QStringList({"ALMACÉN LA ESQUINA||", "SALDOS DE CUENTAS CORRIENTES||46083",
                                 "||", "CLIENTE|DOCUMENTO|SALDO", "ÁLVAREZ|20111222|-20",
                                 "ZAPATA| LUIS||1500.25", "|TOTAL|1480.25"}));
}

QTEST_MAIN(TestCustomerAccount)
#include "test_customer_account.moc"
