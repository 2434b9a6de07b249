#include "DbError.h"
#include "IniFile.h"
#include "Options.h"
#include "Programa.h"
#include "ScaleLabel.h"
#include "Sql.h"
#include "TAboutBox.h"
#include "TFMain.h"
#include "TFclave.h"
#include "TFcierre.h"
#include "TFclientes.h"
#include "TFconfig.h"
#include "TcobrarDlg.h"
#include "TFempre.h"
#include "TFentrar.h"
#include "TFuser.h"
#include "TFventas.h"
#include "TcobrarDlg.h"
#include "TestDatabase.h"
#include "ThermalPrinter.h"
#include "TouchKeyboard.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QRadioButton>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QtTest>

namespace {

struct Counter
{
    Counter() : counter(t.dm, sale)
    {
        sql::inTransaction(t.dm.DB, [&] {
            sql::execDirect(t.dm.DB, "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, ID_RUBRO) "
                                     "VALUES (10, '779', 'LECHE ENTERA', 10.00, 21, 1)");
        });
    }
    TestDatabase t;
    OpenSale sale;
    SaleCounter counter;
};

void activate(QWidget &w)
{
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// A program on a fresh database of its own, its windows created, nobody logged in yet.
struct Program
{
    // caja: the register's name in the settings file, none when empty.
    explicit Program(const QString &caja = {})
        : ini(TestDatabase::scratchFolder() + "/programa.ini")
    {
        QFile::remove(ini.path());
        ini.setValue("Database", "Database", TestDatabase::freshFile());
        ini.setValue("Inicio", "EsperaSplash", "0");
        if (!caja.isEmpty())
            ini.setValue("Config", "Caja", caja);
        p.create();
    }
    IniFile ini;
    Programa p{ini};
};

// Runs answer on the next modal dialog of type Dialog, as soon as it is up.
template <class Dialog>
void whenShown(std::function<void(Dialog &)> answer)
{
    QTimer::singleShot(10, [=] {
        if (auto *d = qobject_cast<Dialog *>(QApplication::activeModalWidget()))
            answer(*d);
        else
            whenShown<Dialog>(answer);
    });
}

} // namespace

class TestApp : public QObject
{
    Q_OBJECT

private slots:
    void startState();
    void salesAndClosingsAreOfTheRegisterNamed();
    void functionKeysRunDisabledCommands();
    void barcodeEntryThroughTheWindow();
    void activationAndViews();
    void photoOfTheArticleFoundLast();
    void photoViewShowsEachFormat_data();
    void photoViewShowsEachFormat();
    void closeAsksFirst();
    void closeBoxWithLines_data();
    void closeBoxWithLines();
    void scaleModeSwitch();
    void badLabelThenGoodOne_data();
    void badLabelThenGoodOne();
    void loginDialog_data();
    void loginDialog();
    void unreachableDatabaseStopsTheStart();
    void configurationOnlyForAdministrators();
    void configurationMenuOpensItsWindows_data();
    void configurationMenuOpensItsWindows();
    void pictureShowsTheAboutBox();
    void firstPasswordMustBeChanged_data();
    void firstPasswordMustBeChanged();
    void f5OpensTheSalesReport();
    void cashPaymentOpensTheDrawer_data();
    void cashPaymentOpensTheDrawer();
    void drawerMenuEntryForAdministrators_data();
    void drawerMenuEntryForAdministrators();
};

void TestApp::startState()
{
    Counter c;
    TFMain w(c.counter);
    activate(w);
    QCOMPARE(w.labelEstado->text(), TFMain::kEstadoInicial);
    QVERIFY(!w.Btn_anular->isEnabled());
    QVERIFY(!w.Btn_Cobrar->isEnabled());
    QVERIFY(!w.Btn_devolucion->isEnabled());
    QVERIFY(w.Btn_consulta->isEnabled());
    QCOMPARE(w.views->currentWidget(), w.PanelFotos);
    QCOMPARE(w.Ecant->text(), QString("1"));
    QCOMPARE(w.Grid1->model()->columnCount(), 9);
    for (int col = 5; col < 9; ++col)
        QVERIFY(w.Grid1->isColumnHidden(col));
    QVERIFY(w.DBText1->text().isEmpty());
}

void TestApp::functionKeysRunDisabledCommands()
{
    Counter c;
    TFMain w(c.counter);
    int asked = 0;
    w.confirm = [&](const QString &, const QString &) {
        ++asked;
        return false;
    };
    activate(w);
    QSignalSpy cobrar(&w, &TFMain::cobrarRequested);
    QSignalSpy devolucion(&w, &TFMain::devolucionRequested);
    QSignalSpy consulta(&w, &TFMain::consultaRequested);
    QSignalSpy nueva(&w, &TFMain::nuevaRequested);
    QSignalSpy config(&w, &TFMain::configRequested);
    QSignalSpy pago(&w, &TFMain::pagoRequested);
    QTest::keyClick(w.Ecodigo, Qt::Key_F3);
    QTest::keyClick(w.Ecodigo, Qt::Key_F4);
    QTest::keyClick(w.Ecodigo, Qt::Key_F6);
    QTest::keyClick(w.Ecodigo, Qt::Key_F2);
    QTest::keyClick(w.Ecodigo, Qt::Key_F10);
    QTest::keyClick(w.Ecodigo, Qt::Key_F7);
    QTest::keyClick(w.Ecodigo, Qt::Key_F8);
    QCOMPARE(asked, 1);
    QCOMPARE(cobrar.size(), 1);
    QCOMPARE(devolucion.size(), 1);
    QCOMPARE(consulta.size(), 1);
    QCOMPARE(nueva.size(), 1);
    QCOMPARE(config.size(), 1);
    QCOMPARE(pago.size(), 0);
    w.Btn_pago->click();
    QCOMPARE(pago.size(), 1);
}

void TestApp::barcodeEntryThroughTheWindow()
{
    Counter c;
    TFMain w(c.counter);
    w.confirm = [](const QString &, const QString &) { return true; };
    activate(w);
    QTest::keyClick(w.Ecodigo, Qt::Key_Insert);
    QVERIFY(w.Ecant->hasFocus());
    QTest::keyClicks(w.Ecant, "3");
    QCOMPARE(w.Ecant->text(), QString("3"));
    QTest::keyClick(w.Ecant, Qt::Key_Return);
    QVERIFY(w.Ecodigo->hasFocus());
    QTest::keyClicks(w.Ecodigo, "779");
    QTest::keyClick(w.Ecodigo, Qt::Key_Return);
    QCOMPARE(c.sale.rowCount(), 1);
    QCOMPARE(c.sale.total().units(), 3000);
    QCOMPARE(w.LEDTOTAL->property("value").toDouble(), 30.0);
    QCOMPARE(w.Ecant->text(), QString("1"));
    QVERIFY(w.Ecodigo->text().isEmpty());
    QCOMPARE(w.DBText1->text(), QString("LECHE ENTERA"));
    QVERIFY(w.Btn_Cobrar->isEnabled() && w.Btn_anular->isEnabled() && w.Btn_devolucion->isEnabled());
    // Voiding empties the sale; the commands go off at the next activation.
    QTest::keyClick(w.Ecodigo, Qt::Key_F3);
    QVERIFY(c.sale.isEmpty());
    w.FormActivate();
    QVERIFY(!w.Btn_Cobrar->isEnabled());
}

void TestApp::activationAndViews()
{
    Counter c;
    TFMain w(c.counter);
    activate(w);
    w.btnTouch1Click();
    QCOMPARE(w.views->currentWidget(), w.PanelKeyb);
    w.FormActivate(); // the default photo view comes back at every activation
    QCOMPARE(w.views->currentWidget(), w.PanelFotos);
    w.vistaPorDefecto = Options::VistaLogo;
    w.showLogoView();
    w.FormActivate();
    QCOMPARE(w.views->currentWidget(), w.plogo);
    w.btnTouch1Click();
    w.FormActivate();
    QCOMPARE(w.views->currentWidget(), w.PanelKeyb);
    // The keypad types into the focused box without taking the focus.
    w.Ecodigo->setFocus();
    for (QPushButton *key : w.TouchKeyBoard1->findChildren<QPushButton *>()) {
        if (key->text() == "7" || key->text() == "9")
            key->click();
    }
    QCOMPARE(w.Ecodigo->text(), QString("79"));
    QVERIFY(w.Ecodigo->hasFocus());
}

namespace {

// A small red picture as a file of the given format holds it.
QByteArray pictureBytes(const char *format)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

void TestApp::photoOfTheArticleFoundLast()
{
    Counter c;
    testdb::run(c.t.dm.DB, "UPDATE ARTICULOS SET FOTO = :f WHERE ID = 10", {{":f", pictureBytes("PNG")}});
    TFMain w(c.counter);
    activate(w);
    QTest::keyClicks(w.Ecodigo, "779");
    QTest::keyClick(w.Ecodigo, Qt::Key_Return);
    QVERIFY(!w.DBImage1->pixmap().isNull());
    // Found while the keypad shows: the picture comes when the photo view is chosen.
    w.btnTouch1Click();
    c.t.dm.Qart.close();
    QVERIFY(c.t.dm.Qart.byCode("779"));
    QVERIFY(w.DBImage1->pixmap().isNull());
    w.BtnFotosClick();
    QVERIFY(!w.DBImage1->pixmap().isNull());
    QCOMPARE(w.DBText1->text(), QString("LECHE ENTERA"));
}

void TestApp::photoViewShowsEachFormat_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("bmp") << QByteArray("BMP");
    QTest::newRow("jpg") << QByteArray("JPG");
    QTest::newRow("png") << QByteArray("PNG");
}

void TestApp::photoViewShowsEachFormat()
{
    QFETCH(QByteArray, format);
    Counter c;
    const QByteArray bytes = pictureBytes(format.constData());
    QVERIFY(!bytes.isEmpty());
    testdb::run(c.t.dm.DB, "UPDATE ARTICULOS SET FOTO = :f WHERE ID = 10", {{":f", bytes}});
    TFMain w(c.counter);
    activate(w);
    w.BtnFotosClick();
    QTest::keyClicks(w.Ecodigo, "779");
    QTest::keyClick(w.Ecodigo, Qt::Key_Return);
    QVERIFY(!w.DBImage1->pixmap().isNull());
}

void TestApp::closeAsksFirst()
{
    Counter c;
    TFMain w(c.counter);
    bool answer = false;
    QString question;
    w.confirm = [&](const QString &, const QString &text) {
        question = text;
        return answer;
    };
    activate(w);
    QTest::keyClick(w.Ecodigo, Qt::Key_F9);
    QCOMPARE(question, QString("Esta seguro de que desea cerrar Tarvo 2013?"));
    QVERIFY(w.isVisible());
    answer = true;
    QSignalSpy closed(&w, &TFMain::closed);
    w.Btn_cerrar->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(closed.size(), 1);
}

void TestApp::closeBoxWithLines_data()
{
    QTest::addColumn<bool>("lines");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("no line: closes without asking") << false << false << true;
    QTest::newRow("lines, answered No") << true << false << false;
    QTest::newRow("lines, answered Si") << true << true << true;
}

void TestApp::closeBoxWithLines()
{
    QFETCH(bool, lines);
    QFETCH(bool, answer);
    QFETCH(bool, closes);
    Counter c;
    TFMain w(c.counter);
    QStringList asked;
    w.confirm = [&](const QString &, const QString &text) {
        asked << text;
        return answer;
    };
    activate(w);
    if (lines)
        QVERIFY(c.counter.enterCode("779", Quantity::fromUnits(1000), 0).added);
    QSignalSpy closed(&w, &TFMain::closed);
    // What the close box and Alt+F4 do.
    w.close();
    QCOMPARE(asked, lines ? QStringList{TFMain::kPreguntaSalir} : QStringList());
    QCOMPARE(w.isVisible(), !closes);
    QCOMPARE(closed.size(), closes ? 1 : 0);
    QCOMPARE(c.sale.rowCount(), lines ? 1 : 0);
    if (closes || !lines)
        return;
    // F9 asks once, not a second time on the way out.
    answer = true;
    asked.clear();
    QTest::keyClick(w.Ecodigo, Qt::Key_F9);
    QCOMPARE(asked.size(), 1);
    QVERIFY(!w.isVisible());
}

void TestApp::badLabelThenGoodOne_data()
{
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("message");
    QTest::newRow("article not found") << "2099999015008" << SaleCounter::kNoEncontrado;
    QTest::newRow("unknown prefix") << "2512345015008" << ScaleLabel::kPrefijosDesconocidos;
    QTest::newRow("short label") << "20123" << "";
}

void TestApp::badLabelThenGoodOne()
{
    QFETCH(QString, bad);
    QFETCH(QString, message);
    Counter c;
    testdb::run(c.t.dm.DB, "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, ID_RUBRO) "
                           "VALUES (11, '12345', 'QUESO POR KILO', 10.00, 21, 1)");
    Options options(TestDatabase::scratchFolder() + "/labels.ini");
    TFMain w(c.counter);
    w.leerEtiqueta = [&](const QString &label) { return c.counter.LeerCodigoBalanza(label, options, 0); };
    activate(w);
    QTest::keyClick(w.Ecodigo, Qt::Key_F11);
    QString told;
    QString caption;
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            told = box->text();
            caption = box->windowTitle();
            box->close();
        }
    });
    QTest::keyClicks(w.COD_PESABLE, bad);
    QTest::keyClick(w.COD_PESABLE, Qt::Key_Return);
    if (!message.isEmpty())
        QCOMPARE(told, message);
    QVERIFY(!told.isEmpty());
    QCOMPARE(caption, QString("Velmira Tarvo"));
    QVERIFY(w.COD_PESABLE->text().isEmpty());
    QVERIFY(w.Ecodigo->text().isEmpty());
    QCOMPARE(c.sale.rowCount(), 0);

    // The next label is read whole.
    QTest::keyClicks(w.COD_PESABLE, "2012345015008");
    QTest::keyClick(w.COD_PESABLE, Qt::Key_Return);
    QCOMPARE(c.sale.rowCount(), 1);
    QCOMPARE(c.sale.line(0).cantidad, Quantity::fromUnits(1500));
    QVERIFY(w.COD_PESABLE->text().isEmpty());
}

void TestApp::scaleModeSwitch()
{
    Counter c;
    TFMain w(c.counter);
    activate(w);
    QTest::keyClick(w.Ecodigo, Qt::Key_F11);
    QVERIFY(w.COD_PESABLE->isVisible());
    QVERIFY(!w.Ecodigo->isVisible());
    QCOMPARE(w.LABEL_CODIGO->text(), QString("CODIGO DE BALANZA"));
    QTest::keyClick(w.COD_PESABLE, Qt::Key_F11);
    QVERIFY(w.Ecodigo->isVisible());
    QVERIFY(w.Ecodigo->hasFocus());
    QCOMPARE(w.LABEL_CODIGO->text(), QString("CODIGO DE BARRAS"));
}

void TestApp::loginDialog_data()
{
    QTest::addColumn<QString>("typedName"); // appended to the proposed "ADM" after clearing
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("proposed values, Enter") << "" << "" << true;
    QTest::newRow("lower case typed") << "adm" << "958" << true;
    QTest::newRow("wrong password") << "adm" << "95" << false;
    QTest::newRow("unknown user, empty password") << "nadie" << "" << false;
}

void TestApp::loginDialog()
{
    QFETCH(QString, typedName);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    TestDatabase t;
    TFentrar d(t.dm.DB, "ADM", "958");
    activate(d);
    if (!typedName.isEmpty() || !password.isEmpty()) {
        d.En->clear();
        QTest::keyClicks(d.En, typedName);
        QCOMPARE(d.En->text(), typedName.toUpper());
        d.Ecod->clear();
        QTest::keyClicks(d.Ecod, password);
    }
    QTest::keyClick(d.En, Qt::Key_Return);
    QCOMPARE(d.result() == QDialog::Accepted, accepted);
    QCOMPARE(d.usuario().has_value(), accepted);
    if (accepted)
        QCOMPARE(d.usuario()->nombre, QString("ADM"));
}

void TestApp::unreachableDatabaseStopsTheStart()
{
    IniFile ini(TestDatabase::scratchFolder() + "/unreachable.ini");
    ini.setValue("Database", "Database", "127.0.0.1/3999:/no/existe/DATOS.GDB");
    Programa p(ini);
    try {
        p.create();
        QFAIL("the start should have stopped");
    } catch (const DbError &e) {
        QVERIFY(e.message().startsWith("No se pudo abrir la base de datos"));
        QVERIFY(!e.databaseText().isEmpty());
    }
    QVERIFY(!p.FMain);
}

void TestApp::configurationOnlyForAdministrators()
{
    Program program;
    Programa &p = program.p;
    activate(*p.FMain);
    QString shown;
    const auto closeMessage = [&] {
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->close();
            }
        });
    };
    p.usuario = Usuario{2, "VEN", "VENDEDOR"};
    closeMessage();
    QTest::keyClick(p.FMain->Ecodigo, Qt::Key_F7);
    QCOMPARE(shown, QString("Solo un usuario ADMINISTRADOR puede abrir la configuración."));
    QVERIFY(!p.Fconfig->isVisible());
    p.usuario = Usuario{1, "ADM", "ADMINISTRADOR"};
    activate(*p.FMain);
    QTest::keyClick(p.FMain->Ecodigo, Qt::Key_F7);
    QVERIFY(p.Fconfig->isVisible());
}

void TestApp::salesAndClosingsAreOfTheRegisterNamed()
{
    Program program(" caja9 ");
    Programa &p = program.p;
    p.usuario = Usuario{1, "ADM", "ADMINISTRADOR"};
    QVERIFY(p.sale.addLine(SaleLine::manual("VARIOS", Money::fromUnits(1550), 1)));
    p.cobrarDlg->Chk1->setChecked(false);
    p.cobrarDlg->show();
    p.cobrarDlg->OKBtn->click();
    QCOMPARE(testdb::scalar(p.dm.DB, "SELECT CAJA || '|' || PAGO_EFECTIVO FROM DOCUMENTOS")
                 .toString(),
             QString("CAJA9|15.50"));

    activate(*p.FMain);
    QTest::keyClick(p.FMain->Ecodigo, Qt::Key_F7);
    QTest::mouseClick(p.Fconfig->Btn_cierre, Qt::LeftButton);
    QVERIFY(p.Fcierre->isVisible());
    QCOMPARE(p.Fcierre->LCaja->text(), QString("Caja CAJA9 — cierre Nº 1"));
    QCOMPARE(p.Fcierre->pendiente().documentos, 1);
    p.Fcierre->close();
}

void TestApp::configurationMenuOpensItsWindows_data()
{
    // "&Lista de precios" opens the articles window, which is not part of the program yet.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    QTest::newRow("users") << "Btn_usuarios" << "Acceso al sistema";
    QTest::newRow("options") << "Btn_generales" << "Opciones Generales";
    QTest::newRow("company") << "Btn_empresa" << "Datos de la Empresa";
    QTest::newRow("customers") << "Btn_clientes" << "Clientes";
    QTest::newRow("closing") << "Btn_cierre" << "Cierre de caja";
}

void TestApp::configurationMenuOpensItsWindows()
{
    QFETCH(QString, button);
    QFETCH(QString, title);
    Program program;
    Programa &p = program.p;
    p.usuario = Usuario{1, "ADM", "ADMINISTRADOR"};
    activate(*p.FMain);
    QTest::keyClick(p.FMain->Ecodigo, Qt::Key_F7);
    QVERIFY(p.Fconfig->isVisible());
    QTest::mouseClick(p.Fconfig->findChild<QPushButton *>(button), Qt::LeftButton);
    QWidget *shown = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == title)
            shown = w;
    }
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowActive(shown));
    QVERIFY(!shown->isModal());
    QVERIFY(p.Fconfig->isVisible());
    shown->close();
    QVERIFY(!shown->isVisible());
}

void TestApp::pictureShowsTheAboutBox()
{
    Program program;
    Programa &p = program.p;
    activate(*p.FMain);
    QTest::mouseClick(p.FMain->Image1, Qt::LeftButton);
    QVERIFY(p.AboutBox->isVisible());
    QTest::mouseClick(p.AboutBox->OKButton, Qt::LeftButton);
    QVERIFY(!p.AboutBox->isVisible());
}

void TestApp::firstPasswordMustBeChanged_data()
{
    QTest::addColumn<QString>("password"); // typed at login
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("958, changed") << "958" << true << false;
    QTest::newRow("958, change cancelled") << "958" << true << true;
    QTest::newRow("another password") << "Caja.7" << false << false;
}

void TestApp::firstPasswordMustBeChanged()
{
    QFETCH(QString, password);
    QFETCH(bool, asked);
    QFETCH(bool, cancelled);
    Program program;
    Programa &p = program.p;
    if (password != "958")
        login::setPassword(p.dm.DB, 1, password);
    QString proposedName;
    QString proposedPassword = "unset";
    whenShown<TFentrar>([=, &proposedName, &proposedPassword](TFentrar &d) {
        proposedName = d.En->text();
        proposedPassword = d.Ecod->text();
        d.Ecod->setText(password);
        d.BitBtn2->click();
    });
    bool wasAsked = false;
    if (asked) {
        whenShown<TFclave>([&, cancelled](TFclave &d) {
            wasAsked = true;
            if (cancelled) {
                d.Btn_salir->click();
                return;
            }
            // The same well-known password is not taken again.
            d.Eclave->setText("958");
            d.Erepetir->setText("958");
            QTimer::singleShot(0, [] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                    box->accept();
            });
            d.Btn_aceptar->click();
            QVERIFY(d.isVisible());
            d.Eclave->setText("Nueva.1");
            d.Erepetir->setText("Nueva.1");
            d.Btn_aceptar->click();
        });
    }
    const bool started = p.start();
    // A fresh settings file proposes the name and no password.
    QCOMPARE(proposedName, QString("ADM"));
    QCOMPARE(proposedPassword, QString());
    QCOMPARE(wasAsked, asked);
    QCOMPARE(started, !cancelled);
    QCOMPARE(p.FMain->isVisible(), !cancelled);
    QCOMPARE(login::check(p.dm.DB, "ADM", "958").has_value(), cancelled);
    if (asked && !cancelled)
        QVERIFY(login::check(p.dm.DB, "ADM", "Nueva.1"));
}

void TestApp::f5OpensTheSalesReport()
{
    IniFile ini(TestDatabase::scratchFolder() + "/cierre.ini");
    ini.setValue("Database", "Database", TestDatabase::freshFile());
    Programa p(ini);
    p.create();
    activate(*p.FMain);
    QTest::keyClick(p.FMain->Ecodigo, Qt::Key_F5);
    QVERIFY(p.Fventas->isVisible());
    QVERIFY(!p.Fventas->isModal());
    QCOMPARE(p.Fventas->windowTitle(), QString("Informe de ventas diarias"));
    if (const QString shots = qEnvironmentVariable("TARVO_SCREENSHOTS"); !shots.isEmpty())
        p.Fventas->grab().save(shots + "/f5.png");
    p.Fventas->close();
    p.FMain->Btn_cierreX->click();
    QVERIFY(p.Fventas->isVisible());
}

namespace {

// The ticket printer on the port listening, with a cash drawer.
void drawerPrinterAt(Programa &p, const Listener &printer)
{
    TicketPrinterSettings s;
    s.modo = TicketPrinterSettings::EscPosDirecta;
    s.destino = printer.destination();
    s.cajon = true;
    p.options.setImpresoraTickets(s);
}

} // namespace

void TestApp::cashPaymentOpensTheDrawer_data()
{
    QTest::addColumn<int>("opcion");
    QTest::addColumn<int>("pulses");
    QTest::newRow("cash") << int(Payment::Contado) << 1;
    QTest::newRow("card") << int(Payment::Tarjeta) << 0;
    QTest::newRow("cash and card") << int(Payment::ContadoYTarjeta) << 1;
}

void TestApp::cashPaymentOpensTheDrawer()
{
    QFETCH(int, opcion);
    QFETCH(int, pulses);
    Program program;
    Programa &p = program.p;
    Listener printer;
    drawerPrinterAt(p, printer);
    p.usuario = Usuario{1, "ADM", "ADMINISTRADOR"};
    QVERIFY(p.sale.addLine(SaleLine::manual("FIAMBRES", Money::fromUnits(1555), 1)));
    p.cobrarDlg->show();
    p.cobrarDlg->opciones[opcion]->click();
    p.cobrarDlg->Chk1->setChecked(false);
    p.cobrarDlg->OKBtnClick();
    QVERIFY(p.sale.isEmpty());
    const Printout out = decode(printer.take(pulses ? 30000 : 300));
    QCOMPARE(out.pulses, pulses);
    QVERIFY(out.lines.isEmpty());
}

void TestApp::drawerMenuEntryForAdministrators_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("opens");
    QTest::newRow("administrator") << "ADMINISTRADOR" << true;
    QTest::newRow("seller") << "VENDEDOR" << false;
}

void TestApp::drawerMenuEntryForAdministrators()
{
    QFETCH(QString, tipo);
    QFETCH(bool, opens);
    Program program;
    Programa &p = program.p;
    Listener printer;
    drawerPrinterAt(p, printer);
    QVERIFY(!p.FMain->AbrirCajon1->isVisible());
    p.usuario = Usuario{2, "ANA", tipo};
    p.FMain->setAdministrador(p.usuario.esAdministrador());
    QCOMPARE(p.FMain->AbrirCajon1->isVisible(), opens);
    QCOMPARE(p.FMain->AbrirCajon1->isEnabled(), opens);
    QVERIFY(p.FMain->Menu1->actions().contains(p.FMain->AbrirCajon1));
    p.FMain->AbrirCajon1->trigger(); // a disabled entry does nothing
    QCOMPARE(decode(printer.take(opens ? 30000 : 300)).pulses, opens ? 1 : 0);
    // Nor does a request that reaches the program some other way while a seller is logged in.
    emit p.FMain->drawerRequested();
    QCOMPARE(decode(printer.take(opens ? 30000 : 300)).pulses, opens ? 1 : 0);
}

QTEST_MAIN(TestApp)
#include "test_app.moc"
