/*
 * Checks the point-of-sale program's windows working together through a test fixture and a real
 * database. The tests cover logging in, the stop on an unreachable database, the configuration
 * menu and its windows, access keys, changing the first password, sales report and closing,
 * payment with a cash drawer, and recovering a sale a killed register left open. Most tests build
 * a Program fixture, set its usuario directly, and then drive FMain with keys or clicks. The tests
 * read results from the sale object, the widgets and SQL queries against the same database. The
 * killed-register test runs a separate ring-up process, kills it, and then starts a fresh program
 * on the journal that process left behind.
 */
#include "CounterFixture.h"
#include "DbError.h"
#include "DocumentKinds.h"
#include "IniFile.h"
#include "ProgramFixture.h"
#include "RadioGroup.h"
#include "SaleJournal.h"
#include "SaleStore.h"
#include "TAboutBox.h"
#include "TFMain.h"
#include "TFcierre.h"
#include "TFclave.h"
#include "TFconfig.h"
#include "TFentrar.h"
#include "TFfactura.h"
#include "TFnueva.h"
#include "TFventas.h"
#include "TcobrarDlg.h"
#include "TestDatabase.h"
#include "ThermalPrinter.h"
#include "WindowDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using windowdriver::activate;
using windowdriver::child;

using programfixture::codigo;
using programfixture::Program;
using programfixture::whenShown;

namespace {

// What the register printed after the last line it rang up.
struct RungUp
{
    // Number of lines the child reported for the sale after its last item.
    int lines = 0;
    // Sale total in hundredths, as Money::fromUnits takes it: 1555 prints as 15.55.
    qint64 cents = 0;
    // Identifier of the open sale, later compared with the recovered sale and the stored
    // TOKEN_VENTA.
    QString token;
};

// Rings the items up in a register of its own process, with its own database and the sale's
// journal at journal, and kills it (SIGKILL) with the sale open once every line was shown.
void ringUpAndKill(const QString &journal, const QStringList &items, RungUp *last)
{
    // A separate database file, so the child and the later Program do not share open connections
    // with other tests.
    const QString database = TestDatabase::freshFile();
    {
        // Scoped so the seeding connection is destroyed before the child process opens the same
        // file.
        Tdm seed(QStringLiteral("seed"));
        seed.open(TestDatabase::settingsFor(database));
        counterfixture::addArticles(seed.DB);
    }
    // Arguments are the database, the journal, document letter A, customer id 5 and that
    // customer's name, then one argument per item to ring up.
    QProcess child;
    child.start(QStringLiteral(TARVO_RING_UP),
                QStringList{database, journal, "A", "5", "GÓMEZ"} + items);
    // The child prints one line per item, "lines cents token". Each line read replaces last, so
    // only the state after the final item survives.
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Each wait is bounded at 30 s. On timeout the child's stderr becomes the failure message.
        while (!child.canReadLine())
            QVERIFY2(child.waitForReadyRead(30000), child.readAllStandardError().constData());
        const QList<QByteArray> f = child.readLine().trimmed().split(' ');
        *last = {f.at(0).toInt(), f.at(1).toLongLong(), QString::fromLatin1(f.at(2))};
    }
    // Killing without a clean exit leaves the journal behind, as a power cut would. CrashExit
    // confirms the child did not end on its own first.
    child.kill();
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
}

} // namespace

// The program's windows wired to each other: start, login, configuration, closing a sale.
class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    // Each *_data slot supplies the rows for the slot of the same name without the suffix. QtTest
    // runs the test once per row.
    void loginDialog_data();
    void loginDialog();
    void unreachableDatabaseStopsTheStart();
    void configurationOnlyForAdministrators();
    void configurationMenuOpensItsWindows_data();
    void configurationMenuOpensItsWindows();
    void everyWindowHasItsOwnLetters();
    void pictureShowsTheAboutBox();
    void firstPasswordMustBeChanged_data();
    void firstPasswordMustBeChanged();
    void f5OpensTheSalesReport();
    void salesAndClosingsAreOfTheRegisterNamed();
    void invoicingSavedCountsAtTheNextSale();
    void cashPaymentOpensTheDrawer_data();
    void cashPaymentOpensTheDrawer();
    void drawerMenuEntryForAdministrators_data();
    void drawerMenuEntryForAdministrators();
    void documentChosenAndSaleClosed();
    void killedRegisterOffersItsSaleAtStart_data();
    void killedRegisterOffersItsSaleAtStart();
};

// The dialog is built proposing user ADM and password 958. Rows that type nothing press Enter on
// those proposed values.
void TestProgram::loginDialog_data()
{
    QTest::addColumn<QString>("typedName"); // appended to the proposed "ADM" after clearing
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("proposed values, Enter") << ""
                                            << "" << true;
    QTest::newRow("lower case typed") << "adm"
                                      << "958" << true;
    QTest::newRow("wrong password") << "adm"
                                    << "95" << false;
    QTest::newRow("unknown user, empty password") << "nadie"
                                                  << "" << false;
}

// The name field upper-cases what is typed, so "adm" shows as "ADM". Both fields are cleared
// before typing so the proposed values do not mix in.
void TestProgram::loginDialog()
{
    QFETCH(QString, typedName);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    TestDatabase t;
    TFentrar d(t.dm.DB, "ADM", "958");
    activate(d);
    // Only rows with something typed touch the fields. The first row tests the values given to the
    // constructor.
    if (!typedName.isEmpty() || !password.isEmpty()) {
        child<QLineEdit>(&d, "En")->clear();
        QTest::keyClicks(child<QLineEdit>(&d, "En"), typedName);
        QCOMPARE(child<QLineEdit>(&d, "En")->text(), typedName.toUpper());
        child<QLineEdit>(&d, "Ecod")->clear();
        QTest::keyClicks(child<QLineEdit>(&d, "Ecod"), password);
    }
    // Return in the name field submits the dialog. The result and usuario() must agree: a user
    // only when accepted.
    QTest::keyClick(child<QLineEdit>(&d, "En"), Qt::Key_Return);
    QCOMPARE(d.result() == QDialog::Accepted, accepted);
    QCOMPARE(d.usuario().has_value(), accepted);
    if (accepted)
        QCOMPARE(d.usuario()->nombre, QString("ADM"));
}

// A server address on port 3999 of the local host gives a database that cannot be reached.
void TestProgram::unreachableDatabaseStopsTheStart()
{
    IniFile ini(TestDatabase::scratchFolder() + "/unreachable.ini");
    ini.setValue("Database", "Database", "127.0.0.1/3999:/no/existe/DATOS.GDB");
    Programa p(ini);
    // create() must throw DbError carrying both a Spanish message and the driver's text. Reaching
    // QFAIL means it returned normally.
    try {
        p.create();
        QFAIL("the start should have stopped");
    } catch (const DbError &e) {
        QVERIFY(e.message().startsWith("No se pudo abrir la base de datos"));
        QVERIFY(!e.databaseText().isEmpty());
    }
    // No main window is left behind after the failed start.
    QVERIFY(!p.FMain);
}

// F7 on the counter's code field opens the configuration, but only for an ADMINISTRADOR user. A
// seller gets a box, answered OK, and the window stays hidden.
void TestProgram::configurationOnlyForAdministrators()
{
    Program p;
    activate(*p.FMain);
    QString shown;
    p.usuario = Usuario{2, "VEN", "VENDEDOR"};
    windowdriver::answerNextBox("OK", &shown);
    QTest::keyClick(codigo(*p.FMain), Qt::Key_F7);
    QCOMPARE(shown, QString("Solo un usuario ADMINISTRADOR puede abrir la configuración."));
    QVERIFY(!p.Fconfig->isVisible());
    // Switching usuario on the live fixture is enough: the check reads the current user at key
    // time.
    p.usuario = Usuario{1, "ADM", "ADMINISTRADOR"};
    activate(*p.FMain);
    QTest::keyClick(codigo(*p.FMain), Qt::Key_F7);
    QVERIFY(p.Fconfig->isVisible());
}

void TestProgram::configurationMenuOpensItsWindows_data()
{
    // Each row is named after the button it clicks.
    QTest::addColumn<QString>("title");
    QTest::newRow("Btn_usuarios") << "Acceso al sistema";
    QTest::newRow("Btn_generales") << "Opciones Generales";
    QTest::newRow("Btn_empresa") << "Datos de la Empresa";
    QTest::newRow("Btn_clientes") << "Clientes";
    QTest::newRow("Btn_precios") << "Ingreso de artículos";
    QTest::newRow("Btn_cierre") << "Cierre de caja";
    QTest::newRow("Btn_factura") << "Factura electrónica";
    QTest::newRow("Btn_pendientes") << "Comprobantes pendientes de CAE";
}

// The data tag is also the button's object name, so one row drives both the click and the title
// expected.
void TestProgram::configurationMenuOpensItsWindows()
{
    QFETCH(QString, title);
    const QString button = QTest::currentDataTag();
    Program p;
    p.usuario = Usuario{1, "ADM", "ADMINISTRADOR"};
    activate(*p.FMain);
    QTest::keyClick(codigo(*p.FMain), Qt::Key_F7);
    QVERIFY(p.Fconfig->isVisible());
    // Each button opens its window on top of the menu. The window is found among visible top-level
    // widgets by its title, and the last match wins.
    QTest::mouseClick(p.Fconfig->findChild<QPushButton *>(button), Qt::LeftButton);
    QWidget *shown = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == title)
            shown = w;
    }
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowActive(shown));
    // The opened window must be non-modal and leave the menu visible.
    QVERIFY(!shown->isModal());
    QVERIFY(p.Fconfig->isVisible());
    shown->close();
    QVERIFY(!shown->isVisible());
    // Back to the menu, not to the counter behind it.
    QTRY_COMPARE(QApplication::activeWindow(), p.Fconfig);
}

// Alt and a letter reaches one control in every window: a letter two controls share only moves
// the focus between them.
void TestProgram::everyWindowHasItsOwnLetters()
{
    // Covers the main window and its direct-child dialogs only. Each clash is prefixed with the
    // window title so the list reads like the kept entries.
    Program p;
    QStringList clashes;
    QList<QWidget *> windows{p.FMain};
    for (QDialog *d : p.FMain->findChildren<QDialog *>(Qt::FindDirectChildrenOnly))
        windows << d;
    for (QWidget *w : std::as_const(windows)) {
        for (const QString &clash : windowdriver::accessKeyClashes(w))
            clashes << w->windowTitle() + QStringLiteral(": ") + clash;
    }
    // The options window's captions are the shop's own, kept as its manual gives them: there Alt
    // and the letter moves between the two, and Space chooses.
    const QStringList kept{"Opciones Generales: Alt+F: «Controlador &Fiscal», «&Fotos»",
                           "Opciones Generales: Alt+I: «&Impresora de ticket», «&I.V.A»"};
    // Order matters: any clash beyond these two, or a fix of one of them, fails the comparison.
    QCOMPARE(clashes, kept);
}

// Clicking the picture button Image1 opens AboutBox, and its OKButton hides it again.
void TestProgram::pictureShowsTheAboutBox()
{
    Program p;
    activate(*p.FMain);
    QTest::mouseClick(p.FMain->findChild<QPushButton *>("Image1"), Qt::LeftButton);
    QVERIFY(p.AboutBox->isVisible());
    QTest::mouseClick(child<QPushButton>(p.AboutBox, "OKButton"), Qt::LeftButton);
    QVERIFY(!p.AboutBox->isVisible());
}

// Only rows using 958 expect the change-password window. The cancelled column matters only there.
void TestProgram::firstPasswordMustBeChanged_data()
{
    QTest::addColumn<QString>("password"); // typed at login
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("958, changed") << "958" << false;
    QTest::newRow("958, change cancelled") << "958" << true;
    QTest::newRow("another password") << "Caja.7" << false;
}

// Handlers are registered before start(), since the login and password windows are modal and block
// start() until they close.
void TestProgram::firstPasswordMustBeChanged()
{
    QFETCH(QString, password);
    QFETCH(bool, cancelled);
    // Only the password every new database starts with must be changed.
    const bool asked = password == "958";
    Program p;
    // Any other password is set on user 1 before start, so the login does not trigger the change.
    if (password != "958")
        login::setPassword(p.dm.DB, 1, password);
    QString proposedName;
    QString proposedPassword = "unset";
    // Records what the login window proposes before overwriting the password and pressing BitBtn2.
    whenShown<TFentrar>([=, &proposedName, &proposedPassword](TFentrar &d) {
        proposedName = child<QLineEdit>(&d, "En")->text();
        proposedPassword = child<QLineEdit>(&d, "Ecod")->text();
        child<QLineEdit>(&d, "Ecod")->setText(password);
        child<QPushButton>(&d, "BitBtn2")->click();
    });
    bool wasAsked = false;
    if (asked) {
        // On cancel, Btn_salir closes the password window and start() must then report failure.
        whenShown<TFclave>([&, cancelled](TFclave &d) {
            wasAsked = true;
            if (cancelled) {
                child<QPushButton>(&d, "Btn_salir")->click();
                return;
            }
            // The same well-known password is not taken again.
            child<QLineEdit>(&d, "Eclave")->setText("958");
            child<QLineEdit>(&d, "Erepetir")->setText("958");
            // The refusal box is modal and blocks inside the click below. The zero-delay timer
            // runs in that box's event loop and accepts whatever modal box is active, so the click
            // returns with the window still open.
            QTimer::singleShot(0, [] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                    box->accept();
            });
            child<QPushButton>(&d, "Btn_aceptar")->click();
            QVERIFY(d.isVisible());
            child<QLineEdit>(&d, "Eclave")->setText("Nueva.1");
            child<QLineEdit>(&d, "Erepetir")->setText("Nueva.1");
            child<QPushButton>(&d, "Btn_aceptar")->click();
        });
    }
    // start() returns true only when login and any forced change both finish.
    const bool started = p.start();
    // A fresh settings file proposes the name and no password.
    QCOMPARE(proposedName, QString("ADM"));
    QCOMPARE(proposedPassword, QString());
    QCOMPARE(wasAsked, asked);
    QCOMPARE(started, !cancelled);
    QCOMPARE(p.FMain->isVisible(), !cancelled);
    // 958 still logs in only when the change was cancelled. In the other-password row it was
    // already replaced before start.
    QCOMPARE(login::check(p.dm.DB, "ADM", "958").has_value(), cancelled);
    if (asked && !cancelled)
        QVERIFY(login::check(p.dm.DB, "ADM", "Nueva.1"));
}

// Uses the real Programa on a fresh database file instead of the fixture. F5 opens the daily sales
// report non-modally.
void TestProgram::f5OpensTheSalesReport()
{
    IniFile ini(TestDatabase::scratchFolder() + "/cierre.ini");
    ini.setValue("Database", "Database", TestDatabase::freshFile());
    Programa p(ini);
    p.create();
    activate(*p.FMain);
    QTest::keyClick(codigo(*p.FMain), Qt::Key_F5);
    QVERIFY(p.Fventas->isVisible());
    QVERIFY(!p.Fventas->isModal());
    QCOMPARE(p.Fventas->windowTitle(), QString("Informe de ventas diarias"));
    windowdriver::shoot(p.Fventas, "f5");
    // After closing, the Btn_cierreX button on the main window must show the same report again.
    p.Fventas->close();
    p.FMain->findChild<QPushButton *>("Btn_cierreX")->click();
    QVERIFY(p.Fventas->isVisible());
}

// Walks one sale from choosing letter A through ringing up code 779 to paying, checking the
// counter and the stored document.
void TestProgram::documentChosenAndSaleClosed()
{
    Program p;
    p.usuario = Usuario{1, "ADM", "ADMINISTRADOR"};
    testdb::addArticle(p.dm.DB, {10, "779", "LECHE ENTERA", 10.00, 21, 1, {}, {}});
    activate(*p.FMain);
    // F10: the letter chosen goes to the sale and its status text to the counter.
    QTest::keyClick(codigo(*p.FMain), Qt::Key_F10);
    QVERIFY(p.Fnueva->isVisible());
    // Choosing in the new-document window sets the sale's letter and copies that kind's statusText
    // into labelEstado.
    p.Fnueva->chooseDocument("A");
    QCOMPARE(p.sale.letter(), QString("A"));
    QCOMPARE(p.FMain->findChild<QLabel *>("labelEstado")->text(),
             documentKindTable::find("A")->statusText);

    activate(*p.FMain);
    QTest::keyClicks(codigo(*p.FMain), "779");
    QTest::keyClick(codigo(*p.FMain), Qt::Key_Return);
    QCOMPARE(p.sale.rowCount(), 1);
    // Nothing stored yet: there is nothing to print again.
    QString told;
    windowdriver::answerNextBox("OK", &told);
    // Ctrl+P reprints the last stored document. Before any store in this session it only answers
    // with a box.
    QTest::keyClick(codigo(*p.FMain), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(told, QString("Todavía no se guardó ningún comprobante en esta sesión."));

    activate(*p.FMain);
    QTest::keyClick(codigo(*p.FMain), Qt::Key_F4);
    QVERIFY(p.cobrarDlg->isVisible());
    // Chk1 is unchecked in every payment here, and OKBtn then completes the sale without a
    // printer.
    p.cobrarDlg->findChild<QCheckBox *>("Chk1")->setChecked(false);
    p.cobrarDlg->findChild<QPushButton *>("OKBtn")->click();
    QVERIFY(!p.cobrarDlg->isVisible());
    // A stored sale empties the counter, and exactly one DOCUMENTOS row exists, with letter A.
    QVERIFY(p.sale.isEmpty());
    QCOMPARE(testdb::scalar(p.dm.DB, "SELECT LETRA FROM DOCUMENTOS").toString().trimmed(),
             QString("A"));
}

// Turned on in its window, electronic invoicing refuses the next invoice A to the final consumer
// before storing it; turned off, the same sale is stored as before.
void TestProgram::invoicingSavedCountsAtTheNextSale()
{
    // The company is set up as Responsable Inscripto with a CUIT, and the open sale is letter A to
    // customer 1 as CONSUMIDOR FINAL.
    Program p;
    p.usuario = Usuario{1, "ADM", "ADMINISTRADOR"};
    testdb::run(p.dm.DB,
                "UPDATE EMPRESA SET CUIT = '20123456786', CONDICION_IVA = 'Responsable Inscripto'");
    p.sale.setDocument("A", 1, "CONSUMIDOR FINAL");
    QVERIFY(p.sale.addLine(SaleLine::manual("VARIOS", Money::fromUnits(1550), 1)));
    // The same open sale is paid twice. First it is refused while invoicing is on and stays on the
    // counter. Then it is stored once invoicing is off.
    for (const bool activa : {true, false}) {
        p.Ffactura->show();
        child<QCheckBox>(p.Ffactura, "ChkActiva")->setChecked(activa);
        QString shown;
        windowdriver::answerNextBox("OK", &shown);
        // Btn_guardar saves the setting, and the refusal in the payment below depends on that
        // saved value.
        child<QPushButton>(p.Ffactura, "Btn_guardar")->click();
        QCOMPARE(shown, QString("La configuración de la factura electrónica se guardó."));
        p.Ffactura->close();

        p.cobrarDlg->findChild<QCheckBox *>("Chk1")->setChecked(false);
        p.cobrarDlg->show();
        shown.clear();
        windowdriver::answerNextBox("OK", &shown);
        p.cobrarDlg->findChild<QPushButton *>("OKBtn")->click();
        QCOMPARE(testdb::scalar(p.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(),
                 activa ? 0 : 1);
        // Only the refusal box mentions the final consumer. When the sale is stored, shown stays
        // empty or holds another message.
        QCOMPARE(shown.contains("Consumidor Final"), activa);
        QCOMPARE(p.sale.isEmpty(), !activa);
        p.cobrarDlg->close();
    }
    // No fiscal voucher row results from either round: the refused sale never reached storage, and
    // the other was stored with invoicing off.
    QCOMPARE(testdb::scalar(p.dm.DB, "SELECT COUNT(*) FROM COMPROBANTES_FISCALES").toInt(), 0);
}

void TestProgram::salesAndClosingsAreOfTheRegisterNamed()
{
    // The register name is given padded and lower case. It is stored trimmed and upper-cased, so
    // 1550 units at CAJA9 read back as "CAJA9|15.50".
    Program p(" caja9 ");
    p.usuario = Usuario{1, "ADM", "ADMINISTRADOR"};
    QVERIFY(p.sale.addLine(SaleLine::manual("VARIOS", Money::fromUnits(1550), 1)));
    p.cobrarDlg->findChild<QCheckBox *>("Chk1")->setChecked(false);
    p.cobrarDlg->show();
    p.cobrarDlg->findChild<QPushButton *>("OKBtn")->click();
    QCOMPARE(
        testdb::scalar(p.dm.DB,
                       "SELECT d.CAJA || '|' || CAST(p.IMPORTE AS VARCHAR(24)) FROM DOCUMENTOS d "
                       "JOIN PAGOS p ON p.IDF = d.IDF")
            .toString(),
        QString("CAJA9|15.50"));

    activate(*p.FMain);
    QTest::keyClick(codigo(*p.FMain), Qt::Key_F7);
    // The closing window opened from the menu counts only this register's pending documents: one
    // sale, closing number 1.
    QTest::mouseClick(child<QPushButton>(p.Fconfig, "Btn_cierre"), Qt::LeftButton);
    QVERIFY(p.Fcierre->isVisible());
    QCOMPARE(p.Fcierre->findChild<QLabel *>("LCaja")->text(), QString("Caja CAJA9 — cierre Nº 1"));
    QCOMPARE(p.Fcierre->pendiente().documentos, 1);
    p.Fcierre->close();

    // Renamed in the options and saved while the program runs: the next sale and the closing
    // are of the new name at once, and the file keeps it for the next start.
    p.options.setCaja(" caja del fondo ");
    QVERIFY(p.options.save());
    IniFile saved(p.file.path());
    QVERIFY(saved.load());
    QCOMPARE(saved.value(Options::kSection, "Caja"), QString("CAJA DEL FONDO"));
    QVERIFY(p.sale.addLine(SaleLine::manual("VARIOS", Money::fromUnits(200), 1)));
    p.cobrarDlg->show();
    p.cobrarDlg->findChild<QPushButton *>("OKBtn")->click();
    // Ordered by amount, the 2.00 sale carries the new name while the earlier 15.50 sale keeps
    // CAJA9.
    QCOMPARE(testdb::rows(p.dm.DB,
                          "SELECT d.CAJA, CAST(p.IMPORTE AS VARCHAR(24)) FROM DOCUMENTOS d "
                          "JOIN PAGOS p ON p.IDF = d.IDF ORDER BY p.IMPORTE"),
             QStringList({"CAJA DEL FONDO|2.00", "CAJA9|15.50"}));
    activate(*p.FMain);
    QTest::keyClick(codigo(*p.FMain), Qt::Key_F7);
    QTest::mouseClick(child<QPushButton>(p.Fconfig, "Btn_cierre"), Qt::LeftButton);
    // The new register has its own closing number 1 and sees only its own single document, not the
    // CAJA9 sale.
    QCOMPARE(p.Fcierre->findChild<QLabel *>("LCaja")->text(),
             QString("Caja CAJA DEL FONDO — cierre Nº 1"));
    QCOMPARE(p.Fcierre->pendiente().documentos, 1);
    p.Fcierre->close();
}

namespace {

// The ticket printer on the port listening, with a cash drawer.
void drawerPrinterAt(Programa &p, const Listener &printer)
{
    // Direct ESC/POS output to the listener's address with the drawer enabled, so a drawer pulse
    // reaches the listener as bytes.
    TicketPrinterSettings s;
    s.modo = TicketPrinterSettings::EscPosDirecta;
    s.destino = printer.destination();
    s.cajon = true;
    p.options.setImpresoraTickets(s);
}

// Finds the main window's action by its caption. Without it the test process aborts instead of
// failing one row.
QAction *drawerEntry(TFMain &w)
{
    for (QAction *a : w.actions())
        if (a->text() == QStringLiteral("Abrir cajón"))
            return a;
    qFatal("no drawer entry");
}

} // namespace

// Payment values are passed as int because the radio group is chosen by index-like value. Each row
// expects one drawer pulse for any cash part and none for card alone.
void TestProgram::cashPaymentOpensTheDrawer_data()
{
    QTest::addColumn<int>("opcion");
    QTest::addColumn<int>("pulses");
    QTest::newRow("cash") << int(Payment::Contado) << 1;
    QTest::newRow("card") << int(Payment::Tarjeta) << 0;
    QTest::newRow("cash and card") << int(Payment::ContadoYTarjeta) << 1;
}

// With Chk1 unchecked no ticket text is printed, so the listener must receive exactly the pulses
// and no lines.
void TestProgram::cashPaymentOpensTheDrawer()
{
    QFETCH(int, opcion);
    QFETCH(int, pulses);
    Program p;
    Listener printer;
    drawerPrinterAt(p, printer);
    p.usuario = Usuario{1, "ADM", "ADMINISTRADOR"};
    QVERIFY(p.sale.addLine(SaleLine::manual("FIAMBRES", Money::fromUnits(1555), 1)));
    p.cobrarDlg->show();
    windowdriver::choose(p.cobrarDlg->findChild<RadioGroup *>("Ropcionpago"), opcion);
    p.cobrarDlg->findChild<QCheckBox *>("Chk1")->setChecked(false);
    p.cobrarDlg->OKBtnClick();
    QVERIFY(p.sale.isEmpty());
    // A pulse is awaited for up to 30 s. When none is expected, 300 ms is enough to show nothing
    // arrived without slowing the run.
    const Printout out = decode(printer.take(pulses ? 30000 : 300));
    QCOMPARE(out.pulses, pulses);
    QVERIFY(out.lines.isEmpty());
}

void TestProgram::drawerMenuEntryForAdministrators_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("opens");
    QTest::newRow("administrator") << "ADMINISTRADOR" << true;
    QTest::newRow("seller") << "VENDEDOR" << false;
}

// The drawer entry is hidden until a user is set. setAdministrador then shows and enables it for
// an administrator only.
void TestProgram::drawerMenuEntryForAdministrators()
{
    QFETCH(QString, tipo);
    QFETCH(bool, opens);
    Program p;
    Listener printer;
    drawerPrinterAt(p, printer);
    QAction *entry = drawerEntry(*p.FMain);
    QVERIFY(!entry->isVisible());
    p.usuario = Usuario{2, "ANA", tipo};
    p.FMain->setAdministrador(p.usuario.esAdministrador());
    QCOMPARE(entry->isVisible(), opens);
    QCOMPARE(entry->isEnabled(), opens);
    // Triggering is done for both rows. The listener then shows one pulse for the administrator
    // and none for the seller.
    entry->trigger(); // a disabled entry does nothing
    QCOMPARE(decode(printer.take(opens ? 30000 : 300)).pulses, opens ? 1 : 0);
    // Nor does a request that reaches the program some other way while a seller is logged in.
    emit p.FMain->drawerRequested();
    QCOMPARE(decode(printer.take(opens ? 30000 : 300)).pulses, opens ? 1 : 0);
}

// Each row starts from the same killed register. The rows differ in whether the sale is recovered,
// declined, or already stored before the new start.
void TestProgram::killedRegisterOffersItsSaleAtStart_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("recovered with Enter, then paid") << "recover";
    QTest::newRow("declined") << "decline";
    QTest::newRow("stored just before the kill") << "stored";
}

void TestProgram::killedRegisterOffersItsSaleAtStart()
{
    QFETCH(QString, ending);
    const bool recover = ending == "recover";
    // The journal path is built from the scratch folder and register CAJA1, and this path must
    // match the one the new Program looks for.
    const QString journal = SaleJournal::pathFor(TestDatabase::scratchFolder(), "CAJA1");
    RungUp rung;
    ringUpAndKill(journal, {"779*3", "123", "=FIAMBRES:15.55", "-123"}, &rung);
    QCOMPARE(rung.lines, 4);
    // Three of 779 at 1000, 123 at 1250, the manual FIAMBRES line at 1555, and the removal of 123
    // give 3000 + 1250 + 1555 − 1250 = 4555.
    QCOMPARE(rung.cents, 3 * 1000 + 1250 + 1555 - 1250);

    // The new program gets the same articles and customer 5 so the journaled lines and customer
    // can be restored. The password Caja.7 avoids the forced change.
    Program p;
    counterfixture::addArticles(p.dm.DB);
    testdb::addCustomer(p.dm.DB, {5, "GÓMEZ"});
    login::setPassword(p.dm.DB, 1, "Caja.7");
    if (ending == "stored") {
        // The register died after the commit, before the journal was emptied.
        OpenSale kept;
        // Restores the journal into a sale detached from any journal, so storing it leaves the
        // file in place as a kill after the commit would.
        QVERIFY(SaleJournal(journal).restore(kept));
        kept.setJournal(nullptr);
        GuardarDocumento(p.dm.DB, kept, testdb::kOperador);
    }
    whenShown<TFentrar>([](TFentrar &d) {
        child<QLineEdit>(&d, "Ecod")->setText("Caja.7");
        child<QPushButton>(&d, "BitBtn2")->click();
    });
    QString asked;
    // The offer box is answered with Return, its default "&Si", unless the row declines, where the
    // "&No" button is clicked.
    whenShown<QMessageBox>([&](QMessageBox &box) {
        asked = box.text();
        windowdriver::shoot(&box, "venta-sin-terminar");
        if (ending != "decline") {
            QTest::keyClick(&box, Qt::Key_Return); // "&Si" is the default
            return;
        }
        for (QAbstractButton *b : box.buttons()) {
            if (b->text() == "&No")
                b->click();
        }
    });
    QVERIFY(p.start());
    // An already stored sale is not offered. The box names its NUMERO, the journal is removed, and
    // there is still only one document.
    if (ending == "stored") {
        // Not offered again: the cashier learns its number, and it is there to print again.
        QCOMPARE(asked,
                 QString("La venta sin terminar ya se había guardado justo antes del cierre: es el "
                         "comprobante N° %1. Si no llegó a imprimirse, use \"Reimprimir último "
                         "comprobante\" (Ctrl+P).")
                     .arg(testdb::scalar(p.dm.DB, "SELECT NUMERO FROM DOCUMENTOS").toInt()));
        QVERIFY(p.sale.isEmpty());
        QVERIFY(!QFile::exists(journal));
        QCOMPARE(testdb::scalar(p.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 1);
        return;
    }
    // The offer counts all 4 journaled lines, including the removal, and shows the total through
    // Money's own formatting: 4555 units here.
    QCOMPARE(asked, QString("Hay una venta sin terminar de 4 artículos (total %1). ¿Recuperarla?")
                        .arg(Money::fromUnits(rung.cents).toString()));
    // Declining discards the journal and resets the counter to letter C and the initial status,
    // with nothing stored.
    if (!recover) {
        QVERIFY(p.sale.isEmpty());
        QCOMPARE(p.sale.letter(), QString("C"));
        QCOMPARE(p.FMain->findChild<QLabel *>("labelEstado")->text(), TFMain::kEstadoInicial);
        QVERIFY(!QFile::exists(journal));
        QCOMPARE(testdb::scalar(p.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 0);
        return;
    }
    // The recovered sale keeps the child's token, total, letter A and customer, so it is the same
    // sale and not a new one.
    QCOMPARE(p.sale.token(), rung.token);
    QCOMPARE(p.sale.total().units(), rung.cents);
    QCOMPARE(p.sale.letter() + "|" + QString::number(p.sale.customerId()) + "|"
                 + p.sale.customerName(),
             QString("A|5|GÓMEZ"));
    QStringList lines;
    for (int row = 0; row < p.sale.rowCount(); ++row)
        lines << counterfixture::cell(p.sale, row, OpenSale::CODIGO) + " x "
                     + counterfixture::cell(p.sale, row, OpenSale::CANTIDAD);
    // Rows are listed newest first. The manual FIAMBRES line appears under code 098, and the
    // removal appears as 123 with quantity −1.
    QCOMPARE(lines, (QStringList{"123 x -1", "098 x 1", "123 x 1", "779 x 3"}));
    QCOMPARE(p.FMain->findChild<QLabel *>("labelEstado")->text(),
             documentKindTable::find("A")->statusText);

    // Quitting keeps the sale for the next start, and says so.
    activate(*p.FMain);
    QString told;
    // Quitting with F9 is answered "&No", so the program keeps running. The question must still
    // warn that the open sale will be offered at the next start.
    windowdriver::answerNextBox("&No", &told);
    QTest::keyClick(codigo(*p.FMain), Qt::Key_F9);
    QVERIFY2(told.startsWith(TFMain::kPreguntaSalir) && told.contains("se ofrecerá recuperarla"),
             qPrintable(told));

    // Paying stores the recovered sale and deletes its journal.
    p.cobrarDlg->show();
    p.cobrarDlg->findChild<QCheckBox *>("Chk1")->setChecked(false);
    p.cobrarDlg->findChild<QPushButton *>("OKBtn")->click();
    QVERIFY(p.sale.isEmpty());
    QVERIFY(!QFile::exists(journal));
    // One document carries the child's token, letter A, customer 5 and the total formatted in the
    // C locale, with one detail row per journaled line.
    QCOMPARE(
        testdb::rows(p.dm.DB, "SELECT TOKEN_VENTA, TRIM(LETRA), ID_CLIENTE, CAST(TOTAL AS "
                              "VARCHAR(24)) FROM DOCUMENTOS"),
        QStringList{rung.token + "|A|5|" + Money::fromUnits(rung.cents).toString(QLocale::c())});
    QCOMPARE(testdb::scalar(p.dm.DB, "SELECT COUNT(*) FROM DETALLE_DOC").toInt(), 4);
}

QTEST_MAIN(TestProgram)
#include "test_program.moc"
