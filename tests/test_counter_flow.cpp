#include "Customers.h"
#include "DocumentKinds.h"
#include "ProgramFixture.h"
#include "TAboutBox.h"
#include "TFConfig_gral.h"
#include "TFMain.h"
#include "TFManual.h"
#include "TFasociada.h"
#include "TFconsulta.h"
#include "TFdevolver.h"
#include "TFnueva.h"
#include "TFventas.h"
#include "TcobrarDlg.h"
#include "TestDatabase.h"
#include "WindowDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include <map>

using programfixture::codigo;
using programfixture::Program;
using windowdriver::activate;
using windowdriver::child;

namespace {

// The program with an administrator logged in and LECHE ENTERA (779, 10,00) to sell.
struct Counter : Program
{
    Counter()
    {
        usuario = Usuario{1, "ADM", "ADMINISTRADOR"};
        testdb::addArticle(dm.DB, {10, "779", "LECHE ENTERA", 10.00, 21, 1, {}, {}});
        activate(*FMain);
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
    QTest::addColumn<QString>("letter");   // of the next sale
    QTest::addColumn<QString>("customer"); // of the next sale
    QTest::newRow("kept, as by default") << false << "A"
                                         << "PÉREZ";
    QTest::newRow("Volver a Ticket C") << true << "C"
                                       << "CONSUMIDOR FINAL";
}

void TestCounterFlow::kindAfterTheSale()
{
    QFETCH(bool, backToTicket);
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
    p.Fnueva->chooseDocument("A");
    QCOMPARE(estado->text(), QString("Estado: Factura A"));
    QCOMPARE(ground(), QColor(204, 0, 0));
    windowdriver::shoot(p.FMain, "mostrador-factura-a");

    activate(*p.FMain);
    p.scan("779");
    p.pay("10");
    QCOMPARE(testdb::scalar(p.dm.DB, "SELECT TRIM(LETRA) || '|' || ID_CLIENTE FROM DOCUMENTOS")
                 .toString(),
             QString("A|7"));
    QCOMPARE(p.sale.letter(), letter);
    QCOMPARE(p.sale.customerName(), customer);
    QCOMPARE(estado->text(), documentKindTable::find(letter)->statusText);
    QCOMPARE(ground(), backToTicket ? plain : QColor(204, 0, 0));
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
    testdb::addArticle(db, {11, "123", "PAN", 12.50, 10.5, 1, {}, {}});
    testdb::addArticle(db, {12, "456", "QUESO", 30.00, 21, 1, {}, {}});
    const QDateTime now = QDateTime::currentDateTime();
    testdb::storeDocument(db, {"C", 1, now, 1, 1, "10.00", {{10, {}, "1", "10.00"}}});
    const int invoice = testdb::storeDocument(
        db, {"B",
             2,
             now,
             7,
             1,
             "62.50",
             {{10, {}, "2", "10.00"}, {11, {}, "1", "12.50", "10.5"}, {12, {}, "1", "30.00"}}});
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
             (QStringList{"10|2.000", "12|1.000"}));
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

QTEST_MAIN(TestCounterFlow)
#include "test_counter_flow.moc"
