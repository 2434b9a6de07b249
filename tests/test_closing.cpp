/*
 * Tests the cash closing of a register. Sales are stored with GuardarDocumento and their payments.
 * cierre::pendiente computes, without storing anything, the closing that one register would take
 * from where its last closing ended. cierre::guardar stores that view with the float and the
 * counted cash, and cierre::ultimo reads the last stored closing back. The register name from the
 * ini file, the payment dialog, the closing dialog and the ticket sent to a real print queue are
 * tested too. Helpers at the top build payments and flatten a stored payment or a closing into one
 * pipe-separated string, so each case compares a single line. Each test opens its own database.
 */
#include "CashClosing.h"
#include "ClosingTicket.h"
#include "CounterFixture.h"
#include "CustomerAccount.h"
#include "DbError.h"
#include "DocumentPrinter.h"
#include "IniFile.h"
#include "OpenSale.h"
#include "PaymentMethods.h"
#include "PdfText.h"
#include "RadioGroup.h"
#include "ReportEngine.h"
#include "SaleStore.h"
#include "SalesSql.h"
#include "Sql.h"
#include "TFcierre.h"
#include "TcobrarDlg.h"
#include "Templates.h"
#include "TestDatabase.h"
#include "TestTables.h"
#include "WindowDriver.h"

#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

using testdb::run;
using testdb::scalar;

namespace {

using testdb::kOperador;

// A sale of one manual line of that total, stored on the register with that payment.
int sell(const QSqlDatabase &db, const QString &caja, Money total, const PagoDocumento &pago)
{
    // A single manual line makes the document total equal to total. qFatal aborts the whole run if
    // even that line is refused.
    OpenSale sale;
    if (!sale.addLine(SaleLine::manual("VARIOS", total, 1)))
        qFatal("line refused");
    // Returns the document number the store assigned, which the closings report as their first and
    // last documents.
    return GuardarDocumento(db, sale, kOperador, {caja, pago}).numero;
}

// How a payment was stored: "method:amount reference/instalments ...|change|register".
QString storedPayment(const QSqlDatabase &db, int numero)
{
    // One "method:amount" entry per payment in insertion order. COALESCE leaves out the reference
    // and the instalments when they are NULL, giving for example "1:500.50 2:1000.00".
    const QString payments =
        testdb::rows(
            db, QStringLiteral(
                    "SELECT p.ID_MEDIO || ':' || p.IMPORTE || COALESCE(' ' || p.REFERENCIA, '') "
                    "|| COALESCE(' x' || p.CUOTAS, '') FROM PAGOS p JOIN DOCUMENTOS d "
                    "ON d.IDF = p.IDF WHERE d.NUMERO = %1 ORDER BY p.ID")
                    .arg(numero))
            .join(' ');
    // Appends the document's change and register, for example "…|99.50|CAJA7".
    return payments + '|'
           + scalar(db, "SELECT VUELTO || '|' || CAJA FROM DOCUMENTOS WHERE NUMERO = :n",
                    {{":n", numero}})
                 .toString();
}

// IDs of payment methods as stored in PAGOS.ID_MEDIO. takingsByMethod renames method 2 to
// "Débito".
constexpr int kDebito = 2;
constexpr int kCredito = 3;
constexpr int kTransferencia = 4;
constexpr int kCuenta = 6;

// A cash payment of the amount tendered, with the change given back. For example, cash("20.00",
// "10.00") pays a 10.00 sale.
PagoDocumento cash(const char *tendered, const char *change = "0")
{
    return {{{pagos::kEfectivo, m(tendered), {}, 0}}, m(change)};
}

// A debit card payment of exactly the amount, with no change.
PagoDocumento card(const char *amount)
{
    return {{{kDebito, m(amount), {}, 0}}, Money()};
}

PagoDocumento both(const char *tendered, const char *charged, const char *change = "0")
{
    return {{{pagos::kEfectivo, m(tendered), {}, 0}, {kDebito, m(charged), {}, 0}}, m(change)};
}

// "number|documents|first|last|cash|change|card" of a closing.
QString summary(const CierreCaja &c)
{
    // A closing without documents has no first or last document, shown as "-".
    const auto doc = [](const std::optional<int> &n) {
        return n ? QString::number(*n) : QStringLiteral("-");
    };
    // Amounts are written with the C locale, so they use a decimal point whatever the machine's
    // language.
    return QStringList{QString::number(c.numero),
                       QString::number(c.documentos),
                       doc(c.primerDoc),
                       doc(c.ultimoDoc),
                       c.efectivo.toString(QLocale::c()),
                       c.vuelto.toString(QLocale::c()),
                       c.tarjeta.toString(QLocale::c())}
        .join('|');
}

// One sale of a closings_data row: its total and how it was paid.
struct Sale
{
    Money total;
    PagoDocumento pago;
};

} // namespace

// Lets QList<Sale> be the type of a QtTest data column.
Q_DECLARE_METATYPE(QList<Sale>)

class TestClosing : public QObject
{
    Q_OBJECT

private slots:
    void registerName_data();
    void registerName();
    void paymentDialogStoresThePayment_data();
    void paymentDialogStoresThePayment();
    void closings_data();
    void closings();
    void eachClosingStartsWhereTheLastEnded();
    void twoRegistersCloseSeparately_data();
    void twoRegistersCloseSeparately();
    void closingIsNeverChanged();
    void takingsByMethod();
    void closingDialog();
    void closingTicketThroughRealQueue();
};

void TestClosing::registerName_data()
{
    QTest::addColumn<QString>("file"); // the text of Tarvo.ini
    QTest::addColumn<QString>("name");
    // Without a Caja key the register is CAJA1.
    QTest::newRow("no key") << "[Config]\nEstilo=0\n"
                            << "CAJA1";
    QTest::newRow("blank") << "[Config]\nCaja=   \n"
                           << "CAJA1";
    // Section and key are found whatever their case, and the value is trimmed and upper-cased.
    QTest::newRow("lower case, spaces") << "[config]\ncaja=  mostrador 2 \n"
                                        << "MOSTRADOR 2";
    // Cut to 20 characters: "CAJA DEL FONDO JUNTO".
    QTest::newRow("too long") << "[Config]\nCaja=CAJA DEL FONDO JUNTO A LA PUERTA\n"
                              << "CAJA DEL FONDO JUNTO";
    // Upper-casing covers Spanish letters too, so ñ becomes Ñ.
    QTest::newRow("Spanish letters") << "[Config]\nCaja=caña\n"
                                     << "CAÑA";
}

void TestClosing::registerName()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath("Tarvo.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(file.toUtf8());
    f.close();
    IniFile ini(path);
    Options options(ini);
    QVERIFY(options.load());
    QCOMPARE(options.caja(), name);
}

void TestClosing::paymentDialogStoresThePayment_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("cardTyped"); // empty: the box as the option left it
    QTest::addColumn<QString>("cashTyped");
    QTest::addColumn<QString>("stored"); // method:amount ...|change|register
    // Nothing typed: the cash box keeps the total, stored as paid in full with no change.
    QTest::newRow("cash, exact") << "15.50" << 0 << ""
                                 << ""
                                 << "1:15.50|0.00|CAJA7";
    // 20 tendered for 15.50 stores the 20.00 and 4.50 of change.
    QTest::newRow("cash, with change") << "15.50" << 0 << ""
                                       << "20"
                                       << "1:20.00|4.50|CAJA7";
    // A short amount is stored as tendered, with no change, once the question box is answered with
    // "&Si".
    QTest::newRow("cash, short") << "15.50" << 0 << ""
                                 << "10"
                                 << "1:10.00|0.00|CAJA7";
    QTest::newRow("card") << "15.50" << 1 << ""
                          << ""
                          << "2:15.50|0.00|CAJA7";
    // Option 2 pays with both: 1000 typed for the card leaves 1500.50 − 1000 = 500.50 in cash.
    QTest::newRow("both") << "1500.50" << 2 << "1000"
                          << ""
                          << "1:500.50 2:1000.00|0.00|CAJA7";
    // Typing 600 cash as well gives 600 + 1000 − 1500.50 = 99.50 of change.
    QTest::newRow("both, with change") << "1500.50" << 2 << "1000"
                                       << "600"
                                       << "1:600.00 2:1000.00|99.50|CAJA7";
}

void TestClosing::paymentDialogStoresThePayment()
{
    QFETCH(QString, total);
    QFETCH(int, option);
    QFETCH(QString, cardTyped);
    QFETCH(QString, cashTyped);
    QFETCH(QString, stored);
    CounterFixture f;
    const TestDatabase &t = f.t;
    OpenSale &sale = f.sale;
    // Every payment of this test must be stored with register CAJA7.
    f.options.setCaja("CAJA7");
    QVERIFY(sale.addLine(SaleLine::manual("VARIOS", *Money::parse(total, QLocale::c()), 1)));
    TcobrarDlg dlg(sale, t.dm.DB);
    Checkout checkout(t.dm.DB, sale, kOperador, f.options,
                      {[&dlg] { dlg.ventaGuardada(); }, {}, {}, {}, {}});
    cobrarCon(dlg, checkout);
    QString asked;
    // Queued before the dialog opens, for the box some rows show when OK is pressed.
    windowdriver::answerNextBox("&Si", &asked);
    dlg.show();
    if (option > 0)
        windowdriver::choose(dlg.findChild<RadioGroup *>("Ropcionpago"), option);
    if (!cardTyped.isEmpty())
        windowdriver::typeInto(dlg.findChild<QLineEdit *>("EpagoTarj"), cardTyped);
    if (!cashTyped.isEmpty())
        windowdriver::typeInto(dlg.findChild<QLineEdit *>("ecobra"), cashTyped);
    dlg.findChild<QPushButton *>("OKBtn")->click();
    // Storing the payment empties the open sale.
    QVERIFY(sale.isEmpty());
    // The document just stored is the one with the highest number.
    const int numero = scalar(t.dm.DB, "SELECT MAX(NUMERO) FROM DOCUMENTOS").toInt();
    QCOMPARE(storedPayment(t.dm.DB, numero), stored);
}

void TestClosing::closings_data()
{
    QTest::addColumn<QList<Sale>>("sales");
    QTest::addColumn<QString>("fondo");
    QTest::addColumn<QString>("contado");
    // efectivo|vuelto|tarjeta|esperado|diferencia
    QTest::addColumn<QString>("figures");
    // Cash 20 + 5.50 = 25.50 with 10 of change gives expected cash 100 + 25.50 − 10 = 115.50,
    // which is what was counted.
    QTest::newRow("cash") << QList<Sale>{{m("10.00"), cash("20.00", "10.00")},
                                         {m("5.50"), cash("5.50")}}
                          << "100.00"
                          << "115.50"
                          << "25.50|10.00|0.00|115.50|0.00";
    // Card takings are reported but not expected in the drawer, so the expected cash is just the
    // 50.00 float.
    QTest::newRow("card") << QList<Sale>{{m("30.00"), card("30.00")}, {m("12.25"), card("12.25")}}
                          << "50.00"
                          << "50.00"
                          << "0.00|0.00|42.25|50.00|0.00";
    // Cash 50 + 20 = 70 and card 60 + 8 = 68. Expected cash is 0 + 70 − 10 = 60.
    QTest::newRow("mixed") << QList<Sale>{{m("100.00"), both("50.00", "60.00", "10.00")},
                                          {m("20.00"), cash("20.00")},
                                          {m("8.00"), card("8.00")}}
                           << "0.00"
                           << "60.00"
                           << "70.00|10.00|68.00|60.00|0.00";
    // Expected 20 + 10 − 2.70 = 27.30 against 17.30 counted gives a difference of −10.00.
    QTest::newRow("counted 10.00 short")
        << QList<Sale>{{m("7.30"), cash("10.00", "2.70")}} << "20.00"
        << "17.30"
        << "10.00|2.70|0.00|27.30|-10.00";
    // The 4.00 card sale changes the card total but not the expected cash; 37.30 counted is 10.00
    // over.
    QTest::newRow("counted 10.00 over")
        << QList<Sale>{{m("7.30"), cash("10.00", "2.70")}, {m("4.00"), card("4.00")}} << "20.00"
        << "37.30"
        << "10.00|2.70|4.00|27.30|10.00";
    // Without sales the expected cash is the float itself.
    QTest::newRow("no sales") << QList<Sale>{} << "30.00"
                              << "30.00"
                              << "0.00|0.00|0.00|30.00|0.00";
}

void TestClosing::closings()
{
    QFETCH(QList<Sale>, sales);
    QFETCH(QString, fondo);
    QFETCH(QString, contado);
    QFETCH(QString, figures);
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    QList<int> numbers;
    for (const Sale &s : sales)
        numbers << sell(db, "CAJA1", s.total, s.pago);

    // pendiente only reads: the first closing of a register is numbered 1 and takes every one of
    // its documents.
    const CierreCaja visto = cierre::pendiente(db, "CAJA1");
    QCOMPARE(visto.numero, 1);
    QCOMPARE(visto.documentos, sales.size());
    // A fixed moment, so the stored date and time can be compared exactly.
    const QDateTime when(QDate(2026, 12, 13), QTime(21, 5, 0));
    const CierreCaja c = cierre::guardar(db, visto, *Money::parse(fondo, QLocale::c()),
                                         *Money::parse(contado, QLocale::c()), kOperador, when);
    const auto text = [](Money v) { return v.toString(QLocale::c()); };
    QCOMPARE(QStringList({text(c.efectivo), text(c.vuelto), text(c.tarjeta), text(c.esperado()),
                          text(c.diferencia())})
                 .join('|'),
             figures);

    // Stored as shown, with the range of documents it took.
    QCOMPARE(scalar(db, "SELECT CAJA || '|' || NUMERO || '|' || FECHA || '|' || HORA || '|' "
                        "|| ID_OPERADOR || '|' || DOCUMENTOS || '|' "
                        "|| COALESCE(CAST(PRIMER_DOC AS VARCHAR(12)), '-') || '|' "
                        "|| COALESCE(CAST(ULTIMO_DOC AS VARCHAR(12)), '-') || '|' || FONDO || '|' "
                        "|| CONTADO FROM CIERRES_CAJA")
                 .toString(),
             QStringList(
                 {"CAJA1", "1", "2026-12-13", "21:05:00.0000", "1", QString::number(sales.size()),
                  numbers.isEmpty() ? "-" : QString::number(numbers.first()),
                  numbers.isEmpty() ? "-" : QString::number(numbers.last()), fondo, contado})
                 .join('|'));
    QCOMPARE(scalar(db, "SELECT EFECTIVO || '|' || VUELTO || '|' || TARJETA || '|' || ESPERADO "
                        "|| '|' || DIFERENCIA FROM CIERRES_CAJA")
                 .toString(),
             figures);
    // ultimo reads back the stored closing, with the name of the operator who stored it.
    const std::optional<CierreCaja> last = cierre::ultimo(db, "CAJA1");
    QVERIFY(last);
    QCOMPARE(last->numero, 1);
    QCOMPARE(last->operador, QString("ADM"));
    QCOMPARE(last->diferencia(), c.diferencia());
    QCOMPARE(last->cuando, when);
}

void TestClosing::eachClosingStartsWhereTheLastEnded()
{
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    // A document stored before payments were kept (number 1): no register, no closing takes it.
    run(db, "INSERT INTO DOCUMENTOS (IDF, NUMERO, TOTAL, LETRA) VALUES (0, 0, 99.00, 'C')");
    sell(db, "CAJA1", m("10.00"), cash("10.00"));
    sell(db, "CAJA1", m("20.00"), cash("50.00", "30.00"));

    const CierreCaja visto1 = cierre::pendiente(db, "CAJA1");
    QCOMPARE(visto1.fondo, Money()); // the first closing has no float to propose
    // A sale while the operator counts waits for the next closing: what was shown is stored.
    sell(db, "CAJA1", m("5.00"), cash("5.00"));
    const CierreCaja c1 = cierre::guardar(db, visto1, m("40.00"), m("70.00"), kOperador);
    QCOMPARE(summary(c1), QString("1|2|2|3|60.00|30.00|0.00"));

    // The same view stored again is refused: that closing is done.
    QVERIFY_THROWS_EXCEPTION(DbError,
                             cierre::guardar(db, visto1, m("40.00"), m("70.00"), kOperador));
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM CIERRES_CAJA").toInt(), 1);

    // Card sale number 5. The second closing takes 4 and 5: cash 5.00, card 7.00.
    sell(db, "CAJA1", m("7.00"), card("7.00"));
    const CierreCaja visto2 = cierre::pendiente(db, "CAJA1");
    QCOMPARE(visto2.fondo, m("40.00")); // the last closing's float is proposed
    // Each closing starts at the document where the previous one ended, so no document falls
    // between two closings.
    QCOMPARE(visto2.desdeIdf, c1.hastaIdf);
    const CierreCaja c2 = cierre::guardar(db, visto2, visto2.fondo, m("45.00"), kOperador);
    QCOMPARE(summary(c2), QString("2|2|4|5|5.00|0.00|7.00"));

    // Nothing sold since: an empty closing that ends where the last one did.
    const CierreCaja c3 = cierre::guardar(db, cierre::pendiente(db, "CAJA1"), m("40.00"),
                                          m("40.00"), kOperador);
    // An empty closing has no first or last document and keeps the previous end, so the next one
    // starts from the same place.
    QCOMPARE(summary(c3), QString("3|0|-|-|0.00|0.00|0.00"));
    QCOMPARE(c3.hastaIdf, c2.hastaIdf);
    QCOMPARE(cierre::pendiente(db, "CAJA1").desdeIdf, c2.hastaIdf);
}

void TestClosing::twoRegistersCloseSeparately_data()
{
    // One row for the embedded engine and one for the server.
    testdb::embeddedAndServer();
}

void TestClosing::twoRegistersCloseSeparately()
{
    QFETCH(bool, server);
    if (server)
        SKIP_WITHOUT_SERVER();
    TestDatabase t;
    if (server)
        t.dm.close(); // the embedded engine would keep the file to itself
    const DatabaseSettings settings = TestDatabase::settingsFor(t.path, server);
    // Two registers, each on its own connection to the one database; documents 1 and 3 are the
    // first register's, 2 and 4 the second's.
    Tdm first(QStringLiteral("caja1")), second(QStringLiteral("caja2"));
    first.open(settings);
    second.open(settings);
    const QSqlDatabase &uno = first.DB;
    const QSqlDatabase &dos = second.DB;
    sell(uno, "CAJA1", m("10.00"), cash("10.00"));
    sell(dos, "CAJA2", m("200.00"), card("200.00"));
    sell(uno, "CAJA1", m("30.00"), both("10.00", "20.00"));
    sell(dos, "CAJA2", m("4.00"), cash("5.00", "1.00"));

    // CAJA1's documents 1 and 3: cash 10 + 10 = 20 and card 20.
    const CierreCaja c1 = cierre::guardar(uno, cierre::pendiente(uno, "CAJA1"), Money(), m("20.00"),
                                          kOperador);
    QCOMPARE(summary(c1), QString("1|2|1|3|20.00|0.00|20.00"));

    // The other register still has all its sales to close, and numbers its own closings.
    const CierreCaja visto2 = cierre::pendiente(dos, "CAJA2");
    sell(uno, "CAJA1", m("1.00"), cash("1.00"));
    const CierreCaja c2 = cierre::guardar(dos, visto2, m("10.00"), m("14.00"), kOperador);
    // CAJA2's documents 2 and 4: cash 5 with 1 of change and card 200. Expected cash is 10 + 5 − 1
    // = 14, equal to what was counted.
    QCOMPARE(summary(c2), QString("1|2|2|4|5.00|1.00|200.00"));
    QCOMPARE(c2.diferencia(), Money());

    // CAJA1 has only document 5 pending, as its closing number 2.
    QCOMPARE(summary(cierre::pendiente(uno, "CAJA1")), QString("2|1|5|5|1.00|0.00|0.00"));
    // Each register numbers its own closings, so CAJA2 is also at 2, with nothing pending.
    QCOMPARE(summary(cierre::pendiente(dos, "CAJA2")), QString("2|0|-|-|0.00|0.00|0.00"));
}

void TestClosing::closingIsNeverChanged()
{
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    sell(db, "CAJA1", m("10.00"), cash("10.00"));
    cierre::guardar(db, cierre::pendiente(db, "CAJA1"), Money(), m("10.00"), kOperador);
    // The counted amount, the range of documents, the row itself.
    for (const char *statement :
         {"UPDATE CIERRES_CAJA SET CONTADO = CONTADO + 10", "UPDATE CIERRES_CAJA SET HASTA_IDF = 0",
          "DELETE FROM CIERRES_CAJA"}) {
        // QFAIL is reached only if the statement was accepted; a refusal arrives as DbError with
        // this text.
        try {
            run(db, statement);
            QFAIL(statement);
        } catch (const DbError &e) {
            QVERIFY2(e.fullText().contains("no se modifica ni se borra"), qPrintable(e.fullText()));
        }
        // After each refused statement the single closing still holds its counted 10.00 and its
        // end at document 1.
        QCOMPARE(scalar(db, "SELECT COUNT(*) || '|' || MAX(CONTADO) || '|' || MAX(HASTA_IDF) "
                            "FROM CIERRES_CAJA")
                     .toString(),
                 QString("1|10.00|1"));
    }
}

// Every mix of methods, a credit note and receipts: the closing and the day's summary count each
// method's payments; the expected cash is the cash methods' (a receipt's cash included) less the
// change; a closing keeps its lines as they were.
void TestClosing::takingsByMethod()
{
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    const int customer = testdb::addCustomer(db, {0, "PÉREZ", "Ana", ""});
    const auto pago = [](int medio, const char *amount, QString ref = {}, int cuotas = 0) {
        return PagoLinea{medio, m(amount), ref, cuotas};
    };
    // CAJA1's document 1 pays 100 with cash 50 and debit 60, giving 10 back.
    sell(db, "CAJA1", m("100.00"),
         {{pago(pagos::kEfectivo, "50.00"), pago(kDebito, "60.00")}, m("10.00")});
    // Document 2 splits 80 between debit and credit card, the credit card in three instalments.
    sell(db, "CAJA1", m("80.00"),
         {{pago(kDebito, "30.00"), pago(kCredito, "50.00", {}, 3)}, Money()});
    // Document 3 is a transfer with a reference.
    sell(db, "CAJA1", m("25.00"), {{pago(kTransferencia, "25.00", "OP-778")}, Money()});
    sell(db, "CAJA2", m("999.00"), cash("999.00")); // another register
    {
        OpenSale note; // a credit note gives cash back
        note.setDocument("NC", OpenSale::kInitialCustomerId, OpenSale::kInitialCustomer);
        QVERIFY(note.addLine(SaleLine::manual("VARIOS", m("5.00"), 1)));
        // The credit note's 5.00 of cash counts against the cash method, so Efectivo is 50 − 5 +
        // 30 = 75.00.
        GuardarDocumento(db, note, kOperador, {"CAJA1", cash("5.00")});
    }
    {
        OpenSale onAccount;
        onAccount.setDocument("C", customer, "PÉREZ");
        QVERIFY(onAccount.addLine(SaleLine::manual("VARIOS", m("70.00"), 1)));
        // A sale paid to the customer's account counts under the account method, not as cash.
        GuardarDocumento(db, onAccount, kOperador,
                         {"CAJA1", PagoDocumento{{pago(kCuenta, "70.00")}, Money()}});
    }
    // Receipts on the account: 30 in cash on this register, 12 by transfer on the other.
    for (const auto &[caja, medio, amount] : {std::tuple{"CAJA1", pagos::kEfectivo, "30.00"},
                                              std::tuple{"CAJA2", kTransferencia, "12.00"}}) {
        // Each receipt row is stored first so its payment can point at it through the ID that
        // RETURNING gives back.
        const int recibo =
            scalar(db,
                   "INSERT INTO RECIBOS (ID, NUMERO, FECHA, HORA, ID_CLIENTE, CAJA, IMPORTE) "
                   "VALUES (0, 0, CURRENT_DATE, CURRENT_TIME, :c, :caja, :i) RETURNING ID",
                   {{":c", customer}, {":caja", caja}, {":i", QString(amount).toDouble()}})
                .toInt();
        run(db, "INSERT INTO PAGOS (ID, ID_RECIBO, ID_MEDIO, IMPORTE) VALUES (0, :r, :m, :i)",
            {{":r", recibo}, {":m", medio}, {":i", QString(amount).toDouble()}});
    }
    // 70 owed on account less the receipts of 30 and 12 leaves 28.
    QCOMPARE(customerAccount::balance(db, customer), m("28.00"));

    const auto lines = [](const std::vector<CierreMedio> &medios) {
        QStringList out;
        for (const CierreMedio &x : medios)
            out << QStringLiteral("%1|%2|%3")
                       .arg(x.nombre)
                       .arg(x.cantidad)
                       .arg(x.importe.toString(QLocale::c()));
        return out;
    };
    const QStringList expected{"Efectivo|3|75.00", "Tarjeta de débito|2|90.00",
                               "Tarjeta de crédito|1|50.00", "Transferencia|1|25.00",
                               "Cuenta corriente|1|70.00"};
    // Float 10 and counted 75: expected 10 + 75 − 10 = 75, so no difference.
    const CierreCaja c = cierre::guardar(db, cierre::pendiente(db, "CAJA1"), m("10.00"), m("75.00"),
                                         kOperador);
    QCOMPARE(lines(c.medios), expected);
    QCOMPARE(c.efectivo, m("75.00")); // 50 - 5 + 30
    // Debit 90 plus credit 50.
    QCOMPARE(c.tarjeta, m("140.00"));
    QCOMPARE(c.esperado(), m("75.00")); // 10 + 75 - 10
    QCOMPARE(lines(cierre::ultimo(db, "CAJA1")->medios), expected);
    // The ticket as a PDF to look at, when pictures of the windows are asked for.
    if (const QString folder = qEnvironmentVariable("TARVO_SCREENSHOTS"); !folder.isEmpty()) {
        QString error;
        const auto layout = reports::builtInTemplate("frxCierre", &error);
        QVERIFY2(layout, qPrintable(error));
        QCOMPARE(reports::writePdf(reports::prepareReport(*layout, cierre::datosTicket(db, c)),
                                   QDir(folder).filePath("cierre-por-medio.pdf")),
                 QString());
    }
    // Renaming a method later leaves the stored closing as it was; its lines never change.
    run(db, "UPDATE MEDIOS_PAGO SET NOMBRE = 'Débito' WHERE ID = 2");
    // The stored closing keeps "Tarjeta de débito" after the method is renamed.
    QCOMPARE(lines(cierre::ultimo(db, "CAJA1")->medios), expected);
    QVERIFY_THROWS_EXCEPTION(DbError, run(db, "UPDATE CIERRES_CAJA_MEDIOS SET IMPORTE = 0"));
    // The receipt is in that closing only; the other register's has its own.
    QCOMPARE(lines(cierre::pendiente(db, "CAJA1").medios), QStringList());
    QCOMPARE(lines(cierre::pendiente(db, "CAJA2").medios),
             (QStringList{"Efectivo|1|999.00", "Transferencia|1|12.00"}));

    // The day's summary: every register's payments and receipts.
    reports::SalesListing listing;
    // The summary is read inside one transaction.
    const reports::DaySummary day = sql::inTransaction(db, [&] {
        return reports::salessql::summarize(db, listing, QDate::currentDate(),
                                            QDate::currentDate());
    });
    const auto amounts = [](const QList<reports::Amount> &list) {
        QStringList out;
        for (const reports::Amount &a : list)
            out << QStringLiteral("%1|%2|%3")
                       .arg(a.name)
                       .arg(a.count)
                       .arg(a.amount.toString(QLocale::c()));
        return out;
    };
    // The documents' payments less their change make their total; the receipts come apart.
    QCOMPARE(amounts(day.byMethod),
             (QStringList{"Efectivo|3|1044.00", "Débito|2|90.00", "Tarjeta de crédito|1|50.00",
                          "Transferencia|1|25.00", "Cuenta corriente|1|70.00"}));
    QCOMPARE(amounts({day.change}), QStringList{"Vuelto entregado|1|-10.00"});
    QCOMPARE(amounts(day.receipts), (QStringList{"Efectivo|1|30.00", "Transferencia|1|12.00"}));
}

void TestClosing::closingDialog()
{
    CounterFixture f;
    const QSqlDatabase &db = f.t.dm.DB;
    sell(db, "CAJA1", m("100.00"), both("50.00", "60.00", "10.00"));
    sell(db, "CAJA1", m("20.00"), cash("20.00"));
    sell(db, "CAJA2", m("999.00"), cash("999.00"));
    // Every document still waits for its CAE: the closing names this register's.
    run(db, "INSERT INTO COMPROBANTES_FISCALES (IDF, CAJA, PTO_VTA, CBTE_TIPO, ESTADO, DOC_TIPO, "
            "DOC_NRO, "
            "CONDICION_IVA) SELECT IDF, CAJA, 1, 6, 'P', 99, '0', 5 FROM DOCUMENTOS");
    TFcierre dlg(db, f.options, kOperador);
    QSignalSpy stored(&dlg, &TFcierre::cierreGuardado);
    windowdriver::showOnScreen(&dlg);
    QCOMPARE(dlg.findChild<QLabel *>("LCaja")->text(), QString("Caja CAJA1 — cierre Nº 1"));
    QCOMPARE(dlg.findChild<QLabel *>("LComprobantes")->text(), QString("2, del Nº 1 al Nº 2"));
    // The first closing proposes no float.
    QCOMPARE(dlg.findChild<QLineEdit *>("EFondo")->text(), QString("0,00"));
    // Cash 50 + 20 = 70, change 10, card 60, and expected 0 + 70 − 10 = 60.
    QCOMPARE(dlg.findChild<QLabel *>("LEfectivo")->text(), QString("70,00"));
    QCOMPARE(dlg.findChild<QLabel *>("LVuelto")->text(), QString("10,00"));
    QCOMPARE(dlg.findChild<QLabel *>("LTarjeta")->text(), QString("60,00"));
    QCOMPARE(dlg.findChild<QLabel *>("LEsperado")->text(), QString("60,00"));
    const QString medios = dlg.findChild<QLabel *>("LMedios")->text();
    QVERIFY2(medios.contains(
                 "<td>Efectivo</td><td align=right>&nbsp;2&nbsp;</td><td align=right>70,00</td>")
                 && medios.contains("<td>Tarjeta de débito</td><td align=right>&nbsp;1&nbsp;</td>"
                                    "<td align=right>60,00</td>"),
             qPrintable(medios));
    QCOMPARE(dlg.findChild<QLabel *>("LPendientesCae")->text(),
             QString("2 comprobantes pendientes de CAE"));
    QVERIFY(dlg.findChild<QLabel *>("LPendientesCae")->isVisible());
    // Closing is enabled only once a counted amount is typed.
    QVERIFY(!dlg.findChild<QPushButton *>("Btn_cerrar")->isEnabled()); // nothing counted yet
    QCOMPARE(dlg.focusWidget(), dlg.findChild<QLineEdit *>("EContado"));

    dlg.findChild<QLineEdit *>("EFondo")->selectAll();
    QTest::keyClicks(dlg.findChild<QLineEdit *>("EFondo"), "100");
    // A float of 100 raises the expected cash to 160.
    QCOMPARE(dlg.findChild<QLabel *>("LEsperado")->text(), QString("160,00"));
    QTest::keyClicks(dlg.findChild<QLineEdit *>("EContado"), "150,00");
    // 150 counted against 160 expected.
    QCOMPARE(dlg.findChild<QLabel *>("LDiferencia")->text(), QString("-10,00"));
    QVERIFY(dlg.findChild<QPushButton *>("Btn_cerrar")->isEnabled());

    QString question;
    // Answering No stores nothing and keeps the dialog open.
    windowdriver::answerNextBox("&No", &question);
    dlg.findChild<QPushButton *>("Btn_cerrar")->click();
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM CIERRES_CAJA").toInt(), 0);
    QVERIFY(dlg.isVisible());
    // Answering Si stores the closing, hides the dialog and emits cierreGuardado once with the
    // stored CierreCaja.
    windowdriver::answerNextBox("&Si", &question);
    dlg.findChild<QPushButton *>("Btn_cerrar")->click();
    QCOMPARE(question, QString("¿Guardar el cierre Nº 1 de la caja CAJA1? Un cierre "
                               "guardado no se puede modificar."));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(stored.size(), 1);
    const auto c = stored.first().first().value<CierreCaja>();
    QCOMPARE(c.diferencia(), m("-10.00"));
    QCOMPARE(scalar(db, "SELECT CAST(DIFERENCIA AS VARCHAR(24)) FROM CIERRES_CAJA "
                        "WHERE CAJA = 'CAJA1'")
                 .toString(),
             QString("-10.00"));

    // Shown again: the next closing, proposing the float just used.
    dlg.show();
    QCOMPARE(dlg.findChild<QLabel *>("LCaja")->text(), QString("Caja CAJA1 — cierre Nº 2"));
    QCOMPARE(dlg.findChild<QLabel *>("LComprobantes")->text(),
             QString("ninguno desde el último cierre"));
    QCOMPARE(dlg.findChild<QLineEdit *>("EFondo")->text(), QString("100,00"));
    QVERIFY(dlg.findChild<QLineEdit *>("EContado")->text().isEmpty());
}

void TestClosing::closingTicketThroughRealQueue()
{
    // The test needs the print queue TarvoPDF and fails outright without it.
    if (QPrinterInfo::printerInfo(QStringLiteral("TarvoPDF")).isNull())
        QFAIL("the queue TarvoPDF is missing: run scripts/test-services.sh");
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    run(db, "UPDATE EMPRESA SET NOMBRE = 'ALMACÉN LA ESQUINA'");
    // A register name of this run's own, so another program printing on the queue cannot pass
    // for us.
    const QString caja = QStringLiteral("C%1").arg(QCoreApplication::applicationPid());
    // Expected cash 20 + 10 − 2.70 = 27.30 against 17.30 counted gives the −10,00 that the ticket
    // must show.
    sell(db, caja, m("7.30"), cash("10.00", "2.70"));
    sell(db, caja, m("4.00"), card("4.00"));
    const CierreCaja c = cierre::guardar(db, cierre::pendiente(db, caja), m("20.00"), m("17.30"),
                                         kOperador);

    const QString out = QStringLiteral("/tmp/tarvo-print/TarvoPDF.pdf");
    // Removed first, so a file left from an earlier run cannot satisfy the wait below.
    QFile::remove(out);
    reports::PrintHooks hooks;
    // Stands in for the print dialog: it picks the queue and accepts without showing anything.
    hooks.printDialog = [&](QPrinter &printer, QWidget *) {
        printer.setPrinterName(QStringLiteral("TarvoPDF"));
        return true;
    };
    const reports::PrintResult r = reports::ImprimirCierre(cierre::datosTicket(db, c), nullptr,
                                                           hooks);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.outcome, reports::PrintOutcome::Printed);
    // Polls for up to 60 seconds until the file contains this run's register name.
    QTRY_VERIFY_WITH_TIMEOUT(pdfText(out).contains(caja), 60000);
    const QString text = pdfText(out);
    for (const char *s :
         {"ALMACÉN LA ESQUINA", "CIERRE DE CAJA", "Fondo inicial", "20,00", "Efectivo esperado",
          "27,30", "17,30", "DIFERENCIA", "-10,00", "Total tarjetas", "4,00",
          "Hasta el Nº:", "Por medio de pago", "Efectivo", "Tarjeta de débito"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
}

QTEST_MAIN(TestClosing)
#include "test_closing.moc"
