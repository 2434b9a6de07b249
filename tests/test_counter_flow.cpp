#include "Customers.h"
#include "DocumentKinds.h"
#include "HelpWindow.h"
#include "LedDisplay.h"
#include "PdfText.h"
#include "PrintFixture.h"
#include "ProgramFixture.h"
#include "TAboutBox.h"
#include "TFConfig_gral.h"
#include "TFMain.h"
#include "TFManual.h"
#include "TFasociada.h"
#include "TFconsulta.h"
#include "TFdevolver.h"
#include "TFnueva.h"
#include "TFpagoCliente.h"
#include "TFrecibo.h"
#include "TFventas.h"
#include "TcobrarDlg.h"
#include "TestDatabase.h"
#include "ThermalPrinter.h"
#include "WindowDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QUuid>
#include <QtTest>

#include <map>

using programfixture::codigo;
using programfixture::Program;
using windowdriver::activate;
using windowdriver::child;

namespace {

// The program with an administrator logged in, LECHE ENTERA (779, 10,00) and QUESO (12345, the
// scale's code, 8.900,00 a kilo) to sell.
struct Counter : Program
{
    Counter()
    {
        usuario = Usuario{1, "ADM", "ADMINISTRADOR"};
        testdb::addArticle(dm.DB, {10, "779", "LECHE ENTERA", 10.00, 21, 1, {}, {}});
        testdb::addArticle(dm.DB, {11, "12345", "QUESO POR KILO", 8900.00, 21, 1, {}, {}, true});
        activate(*FMain);
    }

    QString shown(const char *display) const { return child<LedDisplay>(FMain, display)->text(); }

    // F10: a ticket for the customer of that surname.
    void chooseCustomer(const QString &surname)
    {
        QTest::keyClick(codigo(*FMain), Qt::Key_F10);
        child<QComboBox>(Fnueva, "apellidocli")->setCurrentText(surname);
        Fnueva->chooseDocument("C");
        activate(*FMain);
    }

    // In the payment dialog, a payment by another method (its id), in instalments if given.
    void addPayment(int medio, const QString &amount, int cuotas = 0)
    {
        auto *box = child<QComboBox>(cobrarDlg, "CMedio");
        box->setCurrentIndex(box->findData(medio));
        windowdriver::typeInto(child<QLineEdit>(cobrarDlg, "EImporte"), amount);
        if (cuotas > 0)
            child<QSpinBox>(cobrarDlg, "ECuotas")->setValue(cuotas);
        child<QPushButton>(cobrarDlg, "BAgregar")->click();
    }

    // Scans a code into whichever box has the focus, as a scanner types it.
    void scan(const QString &code)
    {
        QWidget *box = QApplication::focusWidget();
        QVERIFY(box);
        QTest::keyClicks(box, code);
        QTest::keyClick(box, Qt::Key_Return);
    }

    double cambio() { return FMain->findChild<QLCDNumber *>("LEDVUELTO")->value(); }

    // F4, the cash typed, OK without printing.
    void pay(const QString &cash)
    {
        QTest::keyClick(codigo(*FMain), Qt::Key_F4);
        QVERIFY(cobrarDlg->isVisible());
        windowdriver::typeInto(cobrarDlg->findChild<QLineEdit *>("ecobra"), cash);
        cobrarDlg->findChild<QCheckBox *>("Chk1")->setChecked(false);
        cobrarDlg->findChild<QPushButton *>("OKBtn")->click();
        QVERIFY(!cobrarDlg->isVisible());
    }
};

} // namespace

// The counter as the cashier uses it all day: the change after a sale, the document kind from
// one sale to the next, F4 with nothing to pay, and the code box taking the scans after every
// dialog.
class TestCounterFlow : public QObject
{
    Q_OBJECT

private slots:
    void changeStaysUntilTheNextLine();
    void kindAfterTheSale_data();
    void kindAfterTheSale();
    void codeBoxTakesTheScansAfterEachDialog_data();
    void codeBoxTakesTheScansAfterEachDialog();
    void typedQuantity_data();
    void typedQuantity();
    void displaysWriteAmountsAsTheShop_data();
    void displaysWriteAmountsAsTheShop();
    void ticketSaysHowItWasPaid_data();
    void ticketSaysHowItWasPaid();
    void f8TakesAPaymentOnAccount();
    void helpClosesWithEscape();
    void paymentOpensOverTheCounter();
    void creditNoteTakesTheTickedLines_data();
    void creditNoteTakesTheTickedLines();
};

void TestCounterFlow::changeStaysUntilTheNextLine()
{
    Counter p;
    p.scan("779");
    p.pay("50");
    QVERIFY(p.sale.isEmpty());
    QCOMPARE(p.cambio(), 40.0);

    // F4 with nothing to pay opens nothing and says so; the change is still there to count.
    activate(*p.FMain);
    QTest::keyClick(codigo(*p.FMain), Qt::Key_F4);
    QVERIFY(!p.cobrarDlg->isVisible());
    QCOMPARE(p.FMain->statusBar()->currentMessage(), OpenSale::kNadaQueCobrar);
    QCOMPARE(p.cambio(), 40.0);
    QCOMPARE(testdb::scalar(p.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 1);

    p.scan("779");
    QCOMPARE(p.sale.rowCount(), 1);
    QCOMPARE(p.cambio(), 0.0);
}

void TestCounterFlow::kindAfterTheSale_data()
{
    QTest::addColumn<bool>("backToTicket");
    QTest::addColumn<QString>("kind");     // of the sale rung up
    QTest::addColumn<QString>("letter");   // of the next sale
    QTest::addColumn<QString>("customer"); // of the next sale
    QTest::newRow("kept, as by default") << false << "A"
                                         << "A"
                                         << "PÉREZ";
    QTest::newRow("Volver a Ticket C") << true << "A"
                                       << "C"
                                       << "CONSUMIDOR FINAL";
    // A note corrects one invoice: the next sale is never another note by mistake.
    QTest::newRow("credit note, whatever the option") << false << "NC"
                                                      << "C"
                                                      << "CONSUMIDOR FINAL";
    QTest::newRow("debit note, whatever the option") << false << "ND"
                                                     << "C"
                                                     << "CONSUMIDOR FINAL";
}

void TestCounterFlow::kindAfterTheSale()
{
    QFETCH(bool, backToTicket);
    QFETCH(QString, kind);
    QFETCH(QString, letter);
    QFETCH(QString, customer);
    Counter p;
    testdb::addCustomer(p.dm.DB, {7, "PÉREZ", "JOSÉ"});
    QVERIFY(!p.options.volverATicket());
    child<QCheckBox>(p.FConfig_gral, "ChkVolverTicket")->setChecked(backToTicket);
    QCOMPARE(p.options.volverATicket(), backToTicket);

    QLabel *estado = p.FMain->findChild<QLabel *>("labelEstado");
    // The status field's ground, where the blinking letters are not.
    const auto ground = [estado] { return estado->grab().toImage().pixelColor(1, 1); };
    const QColor plain = ground();
    QTest::keyClick(codigo(*p.FMain), Qt::Key_F10);
    child<QComboBox>(p.Fnueva, "apellidocli")->setCurrentText("PÉREZ");
    p.Fnueva->chooseDocument(kind);
    QCOMPARE(estado->text(), documentKindTable::find(kind)->statusText);
    QCOMPARE(ground(), QColor(204, 0, 0));
    // A passing message on the bar (invoicing, the connection) leaves the kind in sight.
    p.FMain->statusBar()->showMessage("Factura pendiente de CAE: sin respuesta");
    QVERIFY(estado->isVisible());
    windowdriver::shoot(p.FMain, "mostrador-" + kind);

    activate(*p.FMain);
    p.scan("779");
    p.pay("10");
    QCOMPARE(testdb::scalar(p.dm.DB, "SELECT TRIM(LETRA) || '|' || ID_CLIENTE FROM DOCUMENTOS")
                 .toString(),
             kind + "|7");
    QCOMPARE(p.sale.letter(), letter);
    QCOMPARE(p.sale.customerName(), customer);
    QCOMPARE(estado->text(), documentKindTable::find(letter)->statusText);
    QCOMPARE(ground(), letter == "C" ? plain : QColor(204, 0, 0));
    p.FMain->statusBar()->clearMessage();
    QVERIFY(estado->isVisible());
}

void TestCounterFlow::creditNoteTakesTheTickedLines_data()
{
    QTest::addColumn<QString>("typed"); // the invoice's number as the cashier reads it
    QTest::newRow("as printed") << "00005-00000001";
    QTest::newRow("without the zeros") << "5-1";
    QTest::newRow("without the dash") << "0000500000001";
    QTest::newRow("without the dash nor the zeros") << "500000001";
    // Document Nº 1 is another customer's ticket: the number on the customer's paper is meant.
    QTest::newRow("the number alone") << "1";
}

// A customer brings back two of the three articles of an electronic invoice: the cashier names
// the invoice by the number on its paper, ticks the lines returned and stores the note.
void TestCounterFlow::creditNoteTakesTheTickedLines()
{
    QFETCH(QString, typed);
    Counter p;
    const QSqlDatabase &db = p.dm.DB;
    p.file.setValue("FacturaElectronica", "Activa", "1");
    p.file.setValue("FacturaElectronica", "PuntoDeVenta", "5");
    testdb::run(db, "UPDATE EMPRESA SET CUIT = '30712345671', "
                    "CONDICION_IVA = 'Responsable Inscripto'");
    testdb::addCustomer(db, {7, "PÉREZ", "JOSÉ"});
    testdb::addArticle(db, {21, "123", "PAN", 12.50, 10.5, 1, {}, {}});
    testdb::addArticle(db, {22, "456", "QUESO", 30.00, 21, 1, {}, {}});
    const QDateTime now = QDateTime::currentDateTime();
    testdb::storeDocument(db, {"C", 1, now, 1, 1, "10.00", {{10, {}, "1", "10.00"}}});
    const int invoice = testdb::storeDocument(
        db, {"B",
             2,
             now,
             7,
             1,
             "62.50",
             {{10, {}, "2", "10.00"}, {21, {}, "1", "12.50", "10.5"}, {22, {}, "1", "30.00"}}});
    testdb::run(db,
                "INSERT INTO COMPROBANTES_FISCALES (IDF, CAJA, PTO_VTA, CBTE_TIPO, CBTE_NRO, "
                "ESTADO, DOC_TIPO, DOC_NRO, CONDICION_IVA, CAE, CAE_VTO, RESULTADO) VALUES (:f, "
                "'CAJA1', 5, 6, 1, 'A', 99, '0', 5, '76123456789012', CURRENT_DATE, 'A')",
                {{":f", invoice}});

    QTest::keyClick(codigo(*p.FMain), Qt::Key_F10);
    child<QComboBox>(p.Fnueva, "apellidocli")->setCurrentText("PÉREZ");
    QStringList offered;
    programfixture::whenShown<TFasociada>([&](TFasociada &ask) {
        auto *facturas = child<QListWidget>(&ask, "Lfacturas");
        for (int i = 0; i < facturas->count(); ++i)
            offered << facturas->item(i)->text().section(u' ', 0, 2);
        windowdriver::typeInto(child<QLineEdit>(&ask, "Enumero"), typed);
        child<QPushButton>(&ask, "Btn_buscar")->click();
        auto *lineas = child<QListWidget>(&ask, "Llineas");
        if (lineas->count() != 3) {
            child<QPushButton>(&ask, "Btn_cancelar")->click();
            return;
        }
        lineas->item(0)->setCheckState(Qt::Checked);
        lineas->item(2)->setCheckState(Qt::Checked);
        windowdriver::shoot(&ask, "factura-que-corrige");
        child<QPushButton>(&ask, "Btn_aceptar")->click();
    });
    p.Fnueva->chooseDocument("NC");
    QCOMPARE(offered, QStringList{"Factura B 00005-00000001"});
    QCOMPARE(p.sale.letter(), QString("NC"));
    QCOMPARE(p.sale.facturaAsociada(), invoice);
    // The returned lines are in the sale, not scanned again.
    QCOMPARE(p.sale.rowCount(), 2);
    QCOMPARE(p.sale.total(), Money::fromUnits(5000));

    activate(*p.FMain);
    p.pay("50");
    QCOMPARE(testdb::rows(db, "SELECT L.IDART, CAST(L.CANTIDAD AS VARCHAR(20)) FROM DETALLE_DOC L "
                              "JOIN DOCUMENTOS D ON D.IDF = L.IDFAC WHERE D.LETRA = 'NC' "
                              "ORDER BY L.IDD"),
             (QStringList{"10|2.000", "22|1.000"}));
    QCOMPARE(testdb::rows(db, "SELECT F.CBTE_TIPO, F.ASOC_IDF FROM COMPROBANTES_FISCALES F "
                              "JOIN DOCUMENTOS D ON D.IDF = F.IDF WHERE D.LETRA = 'NC'"),
             QStringList{QStringLiteral("8|%1").arg(invoice)});
}

namespace {

// Opens a dialog or message of the counter and closes it as the cashier does.
using Visit = std::function<void(Counter &)>;

const std::map<QString, Visit> &visits()
{
    // A function key reaches whichever control of the counter has the focus.
    const auto key = [](Counter &, Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    static const std::map<QString, Visit> all{
        {"F2 price lookup",
         [=](Counter &p) {
             key(p, Qt::Key_F2);
             child<QPushButton>(p.Fconsulta, "SpeedButton1")->click();
         }},
        {"F3 void, answered No",
         [=](Counter &p) {
             QString asked;
             windowdriver::answerNextBox("&No", &asked);
             key(p, Qt::Key_F3);
             QVERIFY(!asked.isEmpty());
         }},
        {"F4 payment cancelled",
         [=](Counter &p) {
             key(p, Qt::Key_F4);
             p.cobrarDlg->findChild<QPushButton *>("CancelBtn")->click();
         }},
        {"F4 payment stored", [](Counter &p) { p.pay("20"); }},
        {"F5 sales report",
         [=](Counter &p) {
             key(p, Qt::Key_F5);
             child<QPushButton>(p.Fventas, "SpeedButton1")->click();
         }},
        {"F6 return",
         [=](Counter &p) {
             key(p, Qt::Key_F6);
             p.Fdevolver->close();
         }},
        {"F9 answered No",
         [=](Counter &p) {
             QString asked;
             windowdriver::answerNextBox("&No", &asked);
             key(p, Qt::Key_F9);
             QVERIFY(p.FMain->isVisible());
         }},
        {"F10 new document",
         [=](Counter &p) {
             key(p, Qt::Key_F10);
             p.Fnueva->chooseDocument("C");
         }},
        {"F12 manual line",
         [=](Counter &p) {
             key(p, Qt::Key_F12);
             child<QPushButton>(p.FManual, "BitBtn2")->click();
         }},
        {"code not found",
         [](Counter &p) {
             QString told;
             windowdriver::answerNextBox("OK", &told);
             QTest::keyClicks(codigo(*p.FMain), "000");
             QTest::keyClick(codigo(*p.FMain), Qt::Key_Return);
             QCOMPARE(told, QString("Él código ingresado no se encuentra en la base de datos"));
         }},
        {"about box",
         [](Counter &p) {
             p.FMain->findChild<QPushButton *>("Image1")->click();
             child<QPushButton>(p.AboutBox, "OKButton")->click();
         }},
    };
    return all;
}

} // namespace

void TestCounterFlow::codeBoxTakesTheScansAfterEachDialog_data()
{
    QTest::addColumn<QString>("visit");
    QTest::addColumn<bool>("scale"); // F11: the scale label box is the code box
    for (const auto &[name, run] : visits())
        QTest::newRow(qPrintable(name)) << name << false;
    QTest::newRow("F2 price lookup, scale labels") << "F2 price lookup" << true;
}

void TestCounterFlow::codeBoxTakesTheScansAfterEachDialog()
{
    QFETCH(QString, visit);
    QFETCH(bool, scale);
    Counter p;
    p.scan("779");
    QWidget *box = codigo(*p.FMain);
    if (scale) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
        box = p.FMain->findChild<QLineEdit *>("COD_PESABLE");
    }
    // The focus left in the quantity box: the dialogs must not give it back there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    QVERIFY(p.FMain->findChild<QLineEdit *>("Ecant")->hasFocus());

    visits().at(visit)(p);
    QTRY_VERIFY(box->hasFocus());
    QVERIFY(p.FMain->isActiveWindow());
    if (!scale) {
        const int lines = p.sale.rowCount();
        p.scan("779");
        QCOMPARE(p.sale.rowCount(), lines + 1);
    }
}

// CANTIDAD before a code: a weight for an article sold by weight, read as typed (never a
// thousand times more); a fraction of a unit article refused with the reason, nothing sold.
void TestCounterFlow::typedQuantity_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // in the box
    QTest::addColumn<QString>("code");
    QTest::addColumn<qint64>("thousandths"); // -1: refused
    QTest::addColumn<QString>("total");
    QTest::newRow("a weight with the comma") << "0,250"
                                             << "0,250"
                                             << "12345" << 250LL << "2.225,00";
    QTest::newRow("a weight from the keypad's point") << "0.250"
                                                      << "0,250"
                                                      << "12345" << 250LL << "2.225,00";
    QTest::newRow("whole kilos") << "2"
                                 << "2"
                                 << "12345" << 2000LL << "17.800,00";
    QTest::newRow("units") << "3"
                           << "3"
                           << "779" << 3000LL << "30,00";
    QTest::newRow("a fraction of a unit article") << "0,5"
                                                  << "0,5"
                                                  << "779" << -1LL << "0,00";
}

void TestCounterFlow::typedQuantity()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, code);
    QFETCH(qint64, thousandths);
    QFETCH(QString, total);
    Counter p;
    // Ins: the quantity box, its text selected to be typed over.
    QTest::keyClick(codigo(*p.FMain), Qt::Key_Insert);
    auto *cantidad = child<QLineEdit>(p.FMain, "Ecant");
    QCOMPARE(QApplication::focusWidget(), cantidad);
    QTest::keyClicks(cantidad, typed);
    QCOMPARE(cantidad->text(), shown);
    QTest::keyClick(cantidad, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), codigo(*p.FMain));
    QString told;
    if (thousandths < 0)
        windowdriver::answerNextBox("OK", &told);
    p.scan(code);
    if (thousandths < 0) {
        QCOMPARE(told, SaleCounter::kSoloUnidades.arg("LECHE ENTERA", shown));
        QVERIFY(p.sale.isEmpty());
        QCOMPARE(p.shown("LEDTOTAL"), total);
        return;
    }
    QVERIFY(told.isEmpty());
    QCOMPARE(p.sale.rowCount(), 1);
    QCOMPARE(p.sale.line(0).cantidad.units(), thousandths);
    QCOMPARE(p.sale.data(p.sale.index(0, OpenSale::CANTIDAD)).toString(),
             Quantity::fromUnits(thousandths).toShortString());
    QCOMPARE(p.shown("LEDTOTAL"), total);
    QCOMPARE(cantidad->text(), QString("1"));
    if (QTest::currentDataTag() == QLatin1String("a weight with the comma"))
        windowdriver::shoot(p.FMain, "mostrador-peso");
}

// The total and the change as the shop writes amounts, "15.700,50", in any language of the
// machine; the displays' value stays the amount.
void TestCounterFlow::displaysWriteAmountsAsTheShop_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("change");
    QTest::newRow("thousands") << "15700.50"
                               << "20000"
                               << "15.700,50"
                               << "4.299,50";
    QTest::newRow("millions") << "1234567.89"
                              << "1234567.89"
                              << "1.234.567,89"
                              << "0,00";
    QTest::newRow("under one") << "0.05"
                               << "1"
                               << "0,05"
                               << "0,95";
}

void TestCounterFlow::displaysWriteAmountsAsTheShop()
{
    QFETCH(QString, price);
    QFETCH(QString, cash);
    QFETCH(QString, total);
    QFETCH(QString, change);
    Counter p;
    QCOMPARE(p.shown("LEDTOTAL"), QString("0,00"));
    QVERIFY(p.sale.addLine(SaleLine::manual("VARIOS", *Money::parse(price, QLocale::c()), 0)));
    QCOMPARE(p.shown("LEDTOTAL"), total);
    QCOMPARE(child<QLCDNumber>(p.FMain, "LEDTOTAL")->value(), price.toDouble());
    p.pay(Money::parse(cash, QLocale::c())->toString());
    QCOMPARE(p.shown("LEDVUELTO"), change);
    if (QTest::currentDataTag() == QLatin1String("thousands"))
        windowdriver::shoot(p.FMain, "mostrador-vuelto");
}

namespace {

// Each line of a printed text with its blanks run together.
QStringList plainLines(const QStringList &lines)
{
    QStringList out;
    for (const QString &l : lines)
        out << l.simplified();
    return out;
}

QString missing(const QStringList &lines, const QStringList &wanted, const QStringList &absent)
{
    for (const QString &w : wanted) {
        if (!std::ranges::any_of(lines, [&](const QString &l) { return l.contains(w); }))
            return "missing: " + w + "\n" + lines.join('\n');
    }
    for (const QString &a : absent) {
        if (std::ranges::any_of(lines, [&](const QString &l) { return l.contains(a); }))
            return "printed: " + a + "\n" + lines.join('\n');
    }
    return {};
}

} // namespace

// The ticket says how it was paid: each payment with its method and instalments, the change, and
// the customer when not the final consumer; printed through the print dialog's queue and as the
// bytes of a thermal printer alike.
void TestCounterFlow::ticketSaysHowItWasPaid_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("cash, with change")
        << QStringList{"cash 50"}
        << QStringList{"Forma de pago:", "Efectivo 50,00", "Su vuelto 40,00"}
        << QStringList{"Cliente:"};
    QTest::newRow("card in three instalments and cash, to a customer")
        << QStringList{"customer", "add 3 6.00 x3", "cash 4"}
        << QStringList{"Tarjeta de crédito (3 cuotas) 6,00", "Efectivo 4,00",
                       "Cliente: PÉREZ, JOSÉ"}
        << QStringList{"Su vuelto"};
    QTest::newRow("on the customer's account")
        << QStringList{"customer", "add 6 10.00"}
        << QStringList{"Forma de pago:", "Cuenta corriente 10,00", "Cliente: PÉREZ, JOSÉ"}
        << QStringList{"Efectivo", "Su vuelto"};
}

void TestCounterFlow::ticketSaysHowItWasPaid()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, absent);
    Counter p;
    testdb::addCustomer(p.dm.DB, {7, "PÉREZ", "JOSÉ"});
    // Other programs print on the same queue: this ticket is the one with this article.
    const QString mark = "PRUEBA " + QUuid::createUuid().toString(QUuid::Id128).left(10).toUpper();
    testdb::addArticle(p.dm.DB, {12, "555", mark, 10.00, 21, 1, {}, {}});
    p.printHooks = printfixture::queueHooks();

    if (steps.contains("customer"))
        p.chooseCustomer("PÉREZ");
    p.scan("555");
    QTest::keyClick(codigo(*p.FMain), Qt::Key_F4);
    QVERIFY(p.cobrarDlg->isVisible());
    for (const QString &step : std::as_const(steps)) {
        const QStringList w = step.split(' ');
        const auto amount = [](const QString &a) {
            return Money::parse(a, QLocale::c())->toString();
        };
        if (w[0] == "cash") {
            windowdriver::typeInto(child<QLineEdit>(p.cobrarDlg, "ecobra"), amount(w[1]));
        } else if (w[0] == "add") {
            p.addPayment(w[1].toInt(), amount(w[2]), w.size() > 3 ? w[3].mid(1).toInt() : 0);
        }
    }
    child<QCheckBox>(p.cobrarDlg, "Chk1")->setChecked(true);
    child<QPushButton>(p.cobrarDlg, "OKBtn")->click();
    QVERIFY(p.sale.isEmpty());

    const QString name = QString("ticket " + QByteArray(QTest::currentDataTag()))
                             .replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
    const QString pdf = printfixture::takeQueuedPdf(mark, name);
    QVERIFY2(!pdf.isEmpty(), "the ticket never reached the queue");
    printfixture::keep(pdf, name);
    const QString onPaper = missing(
        plainLines(runTool("pdftotext", {"-layout", pdf, "-"}).split('\n')), printed, absent);
    QVERIFY2(onPaper.isEmpty(), qPrintable(onPaper));

    // The same ticket again, on a thermal printer.
    Listener thermal;
    TicketPrinterSettings s;
    s.modo = TicketPrinterSettings::EscPosDirecta;
    s.destino = thermal.destination();
    p.options.setImpresoraTickets(s);
    QVERIFY(p.checkout.reimprimir());
    const Printout out = decode(thermal.take());
    QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
    const QString onThermal = missing(plainLines(out.texts()), printed + QStringList{mark}, absent);
    QVERIFY2(onThermal.isEmpty(), qPrintable(onThermal));
}

// F8: a customer who owes on the account pays at the counter; the receipt is stored and printed
// on the ticket printer, and the customer owes nothing more.
void TestCounterFlow::f8TakesAPaymentOnAccount()
{
    Counter p;
    testdb::addCustomer(p.dm.DB, {7, "PÉREZ", "JOSÉ"});
    p.chooseCustomer("PÉREZ");
    p.scan("779");
    QTest::keyClick(codigo(*p.FMain), Qt::Key_F4);
    p.addPayment(6, "10,00"); // Cuenta corriente
    child<QCheckBox>(p.cobrarDlg, "Chk1")->setChecked(false);
    child<QPushButton>(p.cobrarDlg, "OKBtn")->click();
    QVERIFY(p.sale.isEmpty());

    Listener thermal;
    TicketPrinterSettings s;
    s.modo = TicketPrinterSettings::EscPosDirecta;
    s.destino = thermal.destination();
    p.options.setImpresoraTickets(s);
    activate(*p.FMain);
    QTest::keyClick(codigo(*p.FMain), Qt::Key_F8);
    QVERIFY(p.FpagoCliente->isVisible());
    auto *cliente = child<QComboBox>(p.FpagoCliente, "CCliente");
    QCOMPARE(cliente->count(), 1);
    QCOMPARE(cliente->currentText(), QString("PÉREZ, JOSÉ — debe 10,00"));
    windowdriver::shoot(p.FpagoCliente, "pago-de-cliente");
    programfixture::whenShown<TFrecibo>([](TFrecibo &d) {
        windowdriver::typeInto(d.findChild<QLineEdit *>("EImporte"), "10,00");
        d.findChild<QPushButton *>("Btn_aceptar")->click();
    });
    child<QPushButton>(p.FpagoCliente, "Btn_pago")->click();
    QCOMPARE(testdb::scalar(p.dm.DB, "SELECT ID_CLIENTE || '|' || IMPORTE FROM RECIBOS").toString(),
             QString("7|10.00"));
    const Printout receipt = decode(thermal.take());
    QVERIFY2(std::ranges::any_of(receipt.texts(),
                                 [](const QString &l) { return l.contains("PÉREZ, JOSÉ"); }),
             qPrintable(receipt.texts().join('\n')));
    QCOMPARE(cliente->count(), 0);
    QVERIFY(child<QLabel>(p.FpagoCliente, "LNadie")->isVisible());
}

void TestCounterFlow::helpClosesWithEscape()
{
    Counter p;
    QTest::keyClick(codigo(*p.FMain), Qt::Key_F1);
    QVERIFY(p.help->isVisible());
    activate(*p.help);
    QTest::keyClick(p.help->focusWidget() ? p.help->focusWidget() : p.help, Qt::Key_Escape);
    QVERIFY(!p.help->isVisible());
}

// The payment dialog opens over the middle of the counter each time, wherever the counter is.
void TestCounterFlow::paymentOpensOverTheCounter()
{
    Counter p;
    for (const QPoint &at : {QPoint(0, 0), QPoint(40, 20)}) {
        p.FMain->move(at);
        activate(*p.FMain);
        p.scan("779");
        QTest::keyClick(codigo(*p.FMain), Qt::Key_F4);
        QVERIFY(p.cobrarDlg->isVisible());
        const QPoint off = p.cobrarDlg->geometry().center() - p.FMain->geometry().center();
        QVERIFY2(off.manhattanLength() <= 4,
                 qPrintable(QString("%1,%2").arg(off.x()).arg(off.y())));
        QVERIFY(p.cobrarDlg->geometry().top() > 0);
        child<QPushButton>(p.cobrarDlg, "CancelBtn")->click();
    }
}

QTEST_MAIN(TestCounterFlow)
#include "test_counter_flow.moc"
