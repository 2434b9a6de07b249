/*
 * Drives the sales window through its own widgets with key presses and clicks, over a fixture
 * database that always holds article 779 priced 10.00. Each test builds a fresh Window, which is
 * shown and active before the test touches it. Modal boxes block the key press that opens them, so
 * an answer is queued with windowdriver::answerNextBox before that press. The checks then read
 * widget state, emitted signals and the lines and totals of w.sale.
 */
#include "CounterFixture.h"
#include "Options.h"
#include "ScaleLabel.h"
#include "TFMain.h"
#include "WindowDriver.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

using windowdriver::activate;
using windowdriver::child;

namespace {

// Adds article 779, LECHE ENTERA, at 10.00 to the counter fixture's database, so every test can
// scan "779" and sell one line.
struct Counter : CounterFixture
{
    Counter() { testdb::addArticle(t.dm.DB, {10, "779", "LECHE ENTERA", 10.00, 21, 1, {}, {}}); }
};

// The main window over the counter fixture, shown and active.
struct Window : Counter, TFMain
{
    // Base classes are built in declaration order, so Counter runs first and the article and
    // counter exist before TFMain receives counter.
    Window()
        : TFMain(counter)
    {
        // Tests send keys to child widgets, which only reach them while the window is active.
        activate(*this);
    }
};

} // namespace

// QTEST_MAIN runs each private slot as a test; a slot ending in _data feeds rows to the slot of
// the same name, which runs once per row.
class TestApp : public QObject
{
    Q_OBJECT

private slots:
    void startState();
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
    void labelsAndBarcodesInEitherBox();
};

// A new window shows the initial status and the photo view, and sets quantity 1; void, pay and
// return are off while consult is on.
void TestApp::startState()
{
    Window w;
    QCOMPARE(child<QLabel>(&w, "labelEstado")->text(), TFMain::kEstadoInicial);
    QVERIFY(!child<QPushButton>(&w, "Btn_anular")->isEnabled());
    QVERIFY(!child<QPushButton>(&w, "Btn_Cobrar")->isEnabled());
    QVERIFY(!child<QPushButton>(&w, "Btn_devolucion")->isEnabled());
    QVERIFY(child<QPushButton>(&w, "Btn_consulta")->isEnabled());
    QCOMPARE(child<QStackedWidget>(&w, "views")->currentWidget(), child<QWidget>(&w, "PanelFotos"));
    QCOMPARE(child<QLineEdit>(&w, "Ecant")->text(), QString("1"));
    // Every grid column from ID_ARTICULO up to ColumnCount - 1 starts hidden.
    for (int col = OpenSale::ID_ARTICULO; col < OpenSale::ColumnCount; ++col)
        QVERIFY(child<QTableView>(&w, "Grid1")->isColumnHidden(col));
    QVERIFY(child<QLabel>(&w, "DBText1")->text().isEmpty());
}

// Function keys reach their commands from the code box even while the matching buttons are
// disabled.
void TestApp::functionKeysRunDisabledCommands()
{
    Window w;
    QSignalSpy cobrar(&w, &TFMain::cobrarRequested);
    QSignalSpy devolucion(&w, &TFMain::devolucionRequested);
    QSignalSpy consulta(&w, &TFMain::consultaRequested);
    QSignalSpy nueva(&w, &TFMain::nuevaRequested);
    QSignalSpy config(&w, &TFMain::configRequested);
    QSignalSpy pago(&w, &TFMain::pagoRequested);
    QString asked;
    // The answer is queued before F3 because the confirmation box is modal and would otherwise
    // block the key press; asked receives the box's text, and "&No" leaves the sale untouched.
    windowdriver::answerNextBox("&No", &asked);
    QTest::keyClick(child<QLineEdit>(&w, "Ecodigo"), Qt::Key_F3);
    QCOMPARE(asked, QString("Confirme: Desea anular el comprobante actual?"));
    activate(w); // the box took the activation with it
    QTest::keyClick(child<QLineEdit>(&w, "Ecodigo"), Qt::Key_F4);
    QTest::keyClick(child<QLineEdit>(&w, "Ecodigo"), Qt::Key_F6);
    QTest::keyClick(child<QLineEdit>(&w, "Ecodigo"), Qt::Key_F2);
    QTest::keyClick(child<QLineEdit>(&w, "Ecodigo"), Qt::Key_F10);
    QTest::keyClick(child<QLineEdit>(&w, "Ecodigo"), Qt::Key_F7);
    QTest::keyClick(child<QLineEdit>(&w, "Ecodigo"), Qt::Key_F8);
    // F4 with nothing to pay says so in the status line instead of opening the payment.
    QCOMPARE(cobrar.size(), 0);
    QCOMPARE(w.statusBar()->currentMessage(), OpenSale::kNadaQueCobrar);
    QCOMPARE(devolucion.size(), 1);
    QCOMPARE(consulta.size(), 1);
    QCOMPARE(nueva.size(), 1);
    QCOMPARE(config.size(), 1);
    QCOMPARE(pago.size(), 1);
    child<QPushButton>(&w, "Btn_pago")->click();
    QCOMPARE(pago.size(), 2);
}

// Insert moves focus to the quantity box, and Return there moves it back to the code box. Scanning
// 779 then sells 3 × 10.00, so the total is 3000 units and the display shows 30.0. Quantity resets
// to 1 and the code box is cleared.
void TestApp::barcodeEntryThroughTheWindow()
{
    Window w;
    QTest::keyClick(child<QLineEdit>(&w, "Ecodigo"), Qt::Key_Insert);
    QVERIFY(child<QLineEdit>(&w, "Ecant")->hasFocus());
    QTest::keyClicks(child<QLineEdit>(&w, "Ecant"), "3");
    QCOMPARE(child<QLineEdit>(&w, "Ecant")->text(), QString("3"));
    QTest::keyClick(child<QLineEdit>(&w, "Ecant"), Qt::Key_Return);
    QVERIFY(child<QLineEdit>(&w, "Ecodigo")->hasFocus());
    QTest::keyClicks(child<QLineEdit>(&w, "Ecodigo"), "779");
    QTest::keyClick(child<QLineEdit>(&w, "Ecodigo"), Qt::Key_Return);
    QCOMPARE(w.sale.rowCount(), 1);
    QCOMPARE(w.sale.total().units(), 3000);
    QCOMPARE(child<QLCDNumber>(&w, "LEDTOTAL")->property("value").toDouble(), 30.0);
    QCOMPARE(child<QLineEdit>(&w, "Ecant")->text(), QString("1"));
    QVERIFY(child<QLineEdit>(&w, "Ecodigo")->text().isEmpty());
    QCOMPARE(child<QLabel>(&w, "DBText1")->text(), QString("LECHE ENTERA"));
    QVERIFY(child<QPushButton>(&w, "Btn_Cobrar")->isEnabled()
            && child<QPushButton>(&w, "Btn_anular")->isEnabled()
            && child<QPushButton>(&w, "Btn_devolucion")->isEnabled());
    // Voiding empties the sale; the commands go off at the next activation.
    QString asked;
    // "&Si" confirms the void, so the sale is empty right after F3.
    windowdriver::answerNextBox("&Si", &asked);
    QTest::keyClick(child<QLineEdit>(&w, "Ecodigo"), Qt::Key_F3);
    QVERIFY(w.sale.isEmpty());
    // FormActivate is called directly so the buttons are refreshed without another window
    // activation.
    w.FormActivate();
    QVERIFY(!child<QPushButton>(&w, "Btn_Cobrar")->isEnabled());
}

// btnTouch1 switches to the keypad. Activation brings back the photo view while that is the
// default. Once the logo is the default, an activation after btnTouch1 leaves the keypad showing.
void TestApp::activationAndViews()
{
    Window w;
    child<QPushButton>(&w, "btnTouch1")->click();
    QCOMPARE(child<QStackedWidget>(&w, "views")->currentWidget(), child<QWidget>(&w, "PanelKeyb"));
    w.FormActivate(); // the default photo view comes back at every activation
    QCOMPARE(child<QStackedWidget>(&w, "views")->currentWidget(), child<QWidget>(&w, "PanelFotos"));
    w.setVistaPorDefecto(Options::VistaLogo);
    w.mostrarVista(Options::VistaLogo);
    w.FormActivate();
    QCOMPARE(child<QStackedWidget>(&w, "views")->currentWidget(), child<QWidget>(&w, "plogo"));
    child<QPushButton>(&w, "btnTouch1")->click();
    w.FormActivate();
    QCOMPARE(child<QStackedWidget>(&w, "views")->currentWidget(), child<QWidget>(&w, "PanelKeyb"));
    // The keypad types into the focused box without taking the focus.
    child<QLineEdit>(&w, "Ecodigo")->setFocus();
    // Keypad buttons are found by their text and only "7" and "9" are clicked; focus must stay on
    // Ecodigo for the digits to land there.
    for (QPushButton *key : child<QWidget>(&w, "PanelKeyb")->findChildren<QPushButton *>()) {
        if (key->text() == "7" || key->text() == "9")
            key->click();
    }
    QCOMPARE(child<QLineEdit>(&w, "Ecodigo")->text(), QString("79"));
    QVERIFY(child<QLineEdit>(&w, "Ecodigo")->hasFocus());
}

namespace {

// A small red picture as a file of the given format holds it.
QByteArray pictureBytes(const char *format)
{
    // A 40×30 red image is written through a QBuffer into the byte array; if the format cannot be
    // written, the array stays empty.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

// A PNG is stored in FOTO for article 10, bound as a named parameter. Scanning 779 in the photo
// view shows the picture. With the keypad showing, mostrarArticulo leaves the image empty, and
// choosing the photo view afterwards loads it.
void TestApp::photoOfTheArticleFoundLast()
{
    Window w;
    testdb::run(w.t.dm.DB, "UPDATE ARTICULOS SET FOTO = :f WHERE ID = 10",
                {{":f", pictureBytes("PNG")}});
    QTest::keyClicks(child<QLineEdit>(&w, "Ecodigo"), "779");
    QTest::keyClick(child<QLineEdit>(&w, "Ecodigo"), Qt::Key_Return);
    QVERIFY(!child<QLabel>(&w, "DBImage1")->pixmap().isNull());
    // Found while the keypad shows: the picture comes when the photo view is chosen.
    child<QPushButton>(&w, "btnTouch1")->click();
    const Articulo leche = w.articulo("779");
    w.mostrarArticulo(&leche);
    QVERIFY(child<QLabel>(&w, "DBImage1")->pixmap().isNull());
    child<QPushButton>(&w, "BtnFotos")->click();
    QVERIFY(!child<QLabel>(&w, "DBImage1")->pixmap().isNull());
    QCOMPARE(child<QLabel>(&w, "DBText1")->text(), QString("LECHE ENTERA"));
}

// One row per picture format the photo view must decode.
void TestApp::photoViewShowsEachFormat_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("bmp") << QByteArray("BMP");
    QTest::newRow("jpg") << QByteArray("JPG");
    QTest::newRow("png") << QByteArray("PNG");
}

// The photo view is chosen before scanning, and the format is checked to have produced bytes so
// that an empty picture cannot pass by accident.
void TestApp::photoViewShowsEachFormat()
{
    QFETCH(QByteArray, format);
    Window w;
    const QByteArray bytes = pictureBytes(format.constData());
    QVERIFY(!bytes.isEmpty());
    testdb::run(w.t.dm.DB, "UPDATE ARTICULOS SET FOTO = :f WHERE ID = 10", {{":f", bytes}});
    child<QPushButton>(&w, "BtnFotos")->click();
    QTest::keyClicks(child<QLineEdit>(&w, "Ecodigo"), "779");
    QTest::keyClick(child<QLineEdit>(&w, "Ecodigo"), Qt::Key_Return);
    QVERIFY(!child<QLabel>(&w, "DBImage1")->pixmap().isNull());
}

// F9 asks before closing, and "&No" keeps the window open. The spy is attached only after that, so
// it counts just the close confirmed through Btn_cerrar.
void TestApp::closeAsksFirst()
{
    Window w;
    QString question;
    windowdriver::answerNextBox("&No", &question);
    QTest::keyClick(child<QLineEdit>(&w, "Ecodigo"), Qt::Key_F9);
    QCOMPARE(question, QString("Esta seguro de que desea cerrar Tarvo 2013?"));
    QVERIFY(w.isVisible());
    QSignalSpy closed(&w, &TFMain::closed);
    windowdriver::answerNextBox("&Si", &question);
    child<QPushButton>(&w, "Btn_cerrar")->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(closed.size(), 1);
}

// closes = !lines || answer: an empty sale closes without a box, and a sale with lines closes only
// on "&Si".
void TestApp::closeBoxWithLines_data()
{
    QTest::addColumn<bool>("lines");
    QTest::addColumn<bool>("answer");
    QTest::newRow("no line: closes without asking") << false << false;
    QTest::newRow("lines, answered No") << true << false;
    QTest::newRow("lines, answered Si") << true << true;
}

// The line is added straight through the counter with quantity 1000 units, i.e. one item, so the
// grid has a row before close is attempted.
void TestApp::closeBoxWithLines()
{
    QFETCH(bool, lines);
    QFETCH(bool, answer);
    const bool closes = !lines || answer;
    Window w;
    QString asked;
    if (lines) {
        QVERIFY(w.counter.IngresarCodigo("779", Quantity::fromUnits(1000), 0).added);
        windowdriver::answerNextBox(answer ? "&Si" : "&No", &asked);
    }
    QSignalSpy closed(&w, &TFMain::closed);
    // What the close box and Alt+F4 do.
    w.close();
    // QTRY_VERIFY keeps processing events until the queued answer has recorded the question;
    // without lines the condition is already true.
    QTRY_VERIFY(!lines || !asked.isEmpty());
    QCOMPARE(asked, lines ? TFMain::kPreguntaSalir : QString());
    QCOMPARE(w.isVisible(), !closes);
    QCOMPARE(closed.size(), closes ? 1 : 0);
    // Closing, or refusing to close, never removes the sale's line.
    QCOMPARE(w.sale.rowCount(), lines ? 1 : 0);
    // Only the "No" row goes on to check F9 after a refused close.
    if (closes || !lines)
        return;
    // F9 asks once, not a second time on the way out (a second box would stay unanswered).
    asked.clear();
    activate(w);
    windowdriver::answerNextBox("&Si", &asked);
    QTest::keyClick(child<QLineEdit>(&w, "Ecodigo"), Qt::Key_F9);
    QCOMPARE(asked, TFMain::kPreguntaSalir);
    QVERIFY(!w.isVisible());
}

// Each bad label must leave both boxes empty and the sale without lines. The short label has no
// fixed message, so only a non-empty one is required.
void TestApp::badLabelThenGoodOne_data()
{
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("message");
    QTest::newRow("article not found") << "2099999015001" << SaleCounter::kNoEncontrado;
    QTest::newRow("unknown prefix") << "2512345015000" << SaleCounter::kNoEncontrado;
    QTest::newRow("wrong check digit")
        << "2012345015008" << ScaleLabel::kDigitoIncorrecto.arg("2012345015008");
    QTest::newRow("short label") << "20123"
                                 << "";
}

// F11 switches entry to the scale box. The zero-delay timer fires inside the error box's modal
// loop, records its text and caption, and closes it. It handles one box only.
void TestApp::badLabelThenGoodOne()
{
    QFETCH(QString, bad);
    QFETCH(QString, message);
    Window w;
    testdb::addArticle(w.t.dm.DB, {11, "12345", "QUESO POR KILO", 10.00, 21, 1, {}, {}});
    QTest::keyClick(child<QLineEdit>(&w, "Ecodigo"), Qt::Key_F11);
    QString told;
    QString caption;
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            told = box->text();
            caption = box->windowTitle();
            box->close();
        }
    });
    QTest::keyClicks(child<QLineEdit>(&w, "COD_PESABLE"), bad);
    QTest::keyClick(child<QLineEdit>(&w, "COD_PESABLE"), Qt::Key_Return);
    if (!message.isEmpty())
        QCOMPARE(told, message);
    QVERIFY(!told.isEmpty());
    QCOMPARE(caption, QString("Velmira Tarvo"));
    QVERIFY(child<QLineEdit>(&w, "COD_PESABLE")->text().isEmpty());
    QVERIFY(child<QLineEdit>(&w, "Ecodigo")->text().isEmpty());
    QCOMPARE(w.sale.rowCount(), 0);

    // The next label is read whole.
    QTest::keyClicks(child<QLineEdit>(&w, "COD_PESABLE"), "2012345015005");
    QTest::keyClick(child<QLineEdit>(&w, "COD_PESABLE"), Qt::Key_Return);
    QCOMPARE(w.sale.rowCount(), 1);
    QCOMPARE(w.sale.line(0).cantidad, Quantity::fromUnits(1500));
    QVERIFY(child<QLineEdit>(&w, "COD_PESABLE")->text().isEmpty());
}

// With F11 on, a barcode still sells its article; without it, a label in the code box is read
// as a label.
void TestApp::labelsAndBarcodesInEitherBox()
{
    Window w;
    testdb::addArticle(w.t.dm.DB, {11, "12345", "QUESO POR KILO", 10.00, 21, 1, {}, {}});
    auto *codigo = child<QLineEdit>(&w, "Ecodigo");
    auto *etiqueta = child<QLineEdit>(&w, "COD_PESABLE");
    // With F11 on, a plain barcode typed in the scale box sells article 779; the box is cleared
    // and keeps the focus.
    QTest::keyClick(codigo, Qt::Key_F11);
    QTest::keyClicks(etiqueta, "779");
    QTest::keyClick(etiqueta, Qt::Key_Return);
    QCOMPARE(w.sale.rowCount(), 1);
    QCOMPARE(w.sale.line(0).codigo, QString("779"));
    QVERIFY(etiqueta->text().isEmpty());
    QVERIFY(etiqueta->hasFocus());

    // With F11 off, a label typed in the code box is read as a label. Its line is row 0, so the
    // newer line comes first. The total is 10.00 + 1.5 × 10.00, i.e. 1000 + 1500 units.
    QTest::keyClick(etiqueta, Qt::Key_F11);
    QTest::keyClicks(codigo, "2012345015005");
    QTest::keyClick(codigo, Qt::Key_Return);
    QCOMPARE(w.sale.rowCount(), 2);
    QCOMPARE(w.sale.line(0).codigo, QString("12345"));
    QCOMPARE(w.sale.line(0).cantidad, Quantity::fromUnits(1500));
    QCOMPARE(w.sale.total().units(), 1000 + 1500);
    QVERIFY(codigo->text().isEmpty());
}

// F11 shows one entry box and hides the other, and changes the caption to match. Turning it off
// gives the focus back to the barcode box.
void TestApp::scaleModeSwitch()
{
    Window w;
    QTest::keyClick(child<QLineEdit>(&w, "Ecodigo"), Qt::Key_F11);
    QVERIFY(child<QLineEdit>(&w, "COD_PESABLE")->isVisible());
    QVERIFY(!child<QLineEdit>(&w, "Ecodigo")->isVisible());
    QCOMPARE(child<QLabel>(&w, "LABEL_CODIGO")->text(), QString("CODIGO DE BALANZA"));
    QTest::keyClick(child<QLineEdit>(&w, "COD_PESABLE"), Qt::Key_F11);
    QVERIFY(child<QLineEdit>(&w, "Ecodigo")->isVisible());
    QVERIFY(child<QLineEdit>(&w, "Ecodigo")->hasFocus());
    QCOMPARE(child<QLabel>(&w, "LABEL_CODIGO")->text(), QString("CODIGO DE BARRAS"));
}

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestApp)
#include "test_app.moc"
