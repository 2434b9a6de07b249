/*
 * Tests the ESC/POS ticket path from end to end: Spanish text encoded into the printer's code
 * pages, a stored sale printed to a listening socket or a raw CUPS queue and decoded back into
 * lines, styles, cuts and drawer pulses, a JPEG logo sent as raster, print failures that keep the
 * sale, the cash drawer's pulse, and the options window saving the printer choice. Most tests
 * store one sale with storeSale in a fresh TestDatabase, print it with ImprimirDocumento, and read
 * what the Listener received through decode. init deletes the logo and settings files before every
 * test, so one test's logo or choice never reaches the next.
 */
#include "AppPaths.h"
#include "Articles.h"
#include "DocumentPrinter.h"
#include "EscPosTicket.h"
#include "IniFile.h"
#include "Options.h"
#include "RadioGroup.h"
#include "SaleStore.h"
#include "TFConfig_gral.h"
#include "TestDatabase.h"
#include "ThermalPrinter.h"
#include "TicketPrinterBox.h"
#include "WindowDriver.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using namespace reports;
using testdb::run;
using testdb::scalar;
using windowdriver::child;

namespace {

// The raw CUPS queue of scripts/test-services.sh sends its jobs to this port.
constexpr quint16 kRawQueuePort = 9109;
// The raw queue used as the destination when printing through CUPS; cancelQueuedJobs empties it
// first.
const QString kRawQueue = QStringLiteral("TarvoRaw");

// Settings for direct ESC/POS printing to a host:port or queue name, with paper width in
// millimetres; every other field keeps its default, which the tests expect to print in code page
// 19.
TicketPrinterSettings escPos(const QString &destination, int paper = 80)
{
    TicketPrinterSettings s;
    s.modo = TicketPrinterSettings::EscPosDirecta;
    s.destino = destination;
    s.papelMm = paper;
    return s;
}

// A ticket sold at the counter: the shop's data, an article and a manual line.
StoredDocument storeSale(Tdm &dm)
{
    // The shop's name, address and town carry accented letters and Ñ, so the printed header
    // exercises the encoding as well as the layout.
    run(dm.DB, QStringLiteral("UPDATE EMPRESA SET NOMBRE = 'ALMACÉN LA ESQUINA', "
                              "DIRECCION = 'AV. SIEMPREVIVA 742', LOCALIDAD = 'VILLA ÑUÑOA', "
                              "TELEFONOS = '4444-5555'"));
    // At 1250.50 and two units this line comes to 2501,00; with the 15,55 manual line the ticket
    // totals 2516,55.
    run(dm.DB, QStringLiteral("INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, "
                              "ID_RUBRO) VALUES (10, '779', 'CAFÉ MOLIDO ÑANDÚ', 1250.50, 21, 1)"));
    OpenSale sale;
    const auto article = articulos::porCodigo(dm.DB, QStringLiteral("779"));
    // Without the article there is no sale to print, so the whole test program stops here.
    if (!article)
        qFatal("article not stored");
    // 2 * Quantity::unit raw units make two whole articles, printed as a quantity of 2.
    sale.addLine(SaleLine::article(*article, Quantity::fromUnits(2 * Quantity::unit)));
    // 1555 raw units of money print as 15,55.
    sale.addLine(SaleLine::manual(QStringLiteral("FIAMBRES"), Money::fromUnits(1555), 1));
    const Usuario operador{1, QStringLiteral("ADM"), QStringLiteral("ADMINISTRADOR")};
    // A fixed time keeps the header's date line identical on every run.
    return GuardarDocumento(dm.DB, sale, operador, {},
                            QDateTime(QDate(2026, 12, 13), QTime(10, 30)));
}

// Counts every stored document, to show that a failed or repeated print neither removes the sale
// nor stores it again.
int storedDocuments(const QSqlDatabase &db)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM DOCUMENTOS")).toInt();
}

void cancelQueuedJobs()
{
    // Runs the CUPS cancel command on the raw queue so jobs left by earlier runs cannot reach the
    // listener before this test's ticket; its exit status is ignored.
    QProcess::execute(QStringLiteral("cancel"), {QStringLiteral("-a"), kRawQueue});
}

} // namespace

class TestEscPos : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void encodesSpanishLetters_data();
    void encodesSpanishLetters();
    void ticketReachesPrinter_data();
    void ticketReachesPrinter();
    void logoPrintsAsRaster();
    void printerGoneKeepsSaleAndReprints_data();
    void printerGoneKeepsSaleAndReprints();
    void drawer_data();
    void drawer();
    void optionsWindowKeepsChoice();
};

void TestEscPos::init()
{
    QFile::remove(AppPaths::logoFile());
    QFile::remove(AppPaths::settingsFile());
}

void TestEscPos::encodesSpanishLetters_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("number");
    // The number column is what codePageNumber returns for the page name, the number sent to the
    // printer to select its character table.
    QTest::newRow("858 letters and euro") << "CP858" << QStringLiteral("áéíóúñÑü¿¡€")
                                          << QByteArray::fromHex("a082a1a2a3a4a581a8add5") << 19;
    QTest::newRow("858 capitals") << "CP858" << QStringLiteral("ÁÉÍÓÚÜº")
                                  << QByteArray::fromHex("b590d6e0e99aa7") << 19;
    // A character the page lacks comes out as '?', the rest still encoded.
    QTest::newRow("850 has no euro") << "CP850" << QStringLiteral("ñ€") << QByteArray("\xa4?") << 2;
    QTest::newRow("437") << "CP437" << QStringLiteral("¿Año?")
                         << QByteArray("\xa8"
                                       "A\xa4o?")
                         << 0;
    QTest::newRow("1252") << "WPC1252" << QStringLiteral("ñ€") << QByteArray("\xf1\x80") << 16;
    // A tab becomes a space, and a character outside the page becomes '?'.
    QTest::newRow("missing and control characters")
        << "CP858" << QStringLiteral("a\tb中") << QByteArray("a b?") << 19;
}

void TestEscPos::encodesSpanishLetters()
{
    QFETCH(QString, page);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(int, number);
    // Comparing hex with spaces shows which byte differs when the test fails.
    QCOMPARE(escpos::encode(text, page).toHex(' '), bytes.toHex(' '));
    QCOMPARE(escpos::codePageNumber(page), number);
}

void TestEscPos::ticketReachesPrinter_data()
{
    QTest::addColumn<bool>("throughCups");
    QTest::addColumn<int>("paper");
    QTest::addColumn<QStringList>("expected");
    // Forty-eight columns for 80 mm paper; the narrow layout below has 32 for 58 mm, where the
    // description column shrinks and a long description wraps onto a line of its own.
    const QStringList wide{
        "ALMACÉN LA ESQUINA",
        "AV. SIEMPREVIVA 742                   Nº Ticket:",
        "VILLA ÑUÑOA                                    1",
        "TE: 4444-5555                         13/12/2026",
        "------------------------------------------------",
        "DESCRIPCION          CANTIDAD   PRECIO  SUBTOTAL",
        "------------------------------------------------",
        "CAFÉ MOLIDO ÑANDÚ           2  1250,50   2501,00",
        "FIAMBRES                    1    15,55     15,55",
        "------------------------------------------------",
        "                   TOTAL                 2516,55",
        "Forma de pago:",
        "Efectivo                                 2516,55",
    };
    const QStringList narrow{
        "ALMACÉN LA ESQUINA",
        "AV. SIEMPREVIVA 742   Nº Ticket:",
        "VILLA ÑUÑOA                    1",
        "TE: 4444-5555         13/12/2026",
        "--------------------------------",
        "DESCRIP CANTIDAD PRECIO SUBTOTAL",
        "--------------------------------",
        "CAFÉ MOLIDO    2 1250,50 2501,00",
        "ÑANDÚ",
        "FIAMBRES          1  15,55 15,55",
        "--------------------------------",
        "             TOTAL       2516,55",
        "Forma de pago:",
        "Efectivo                 2516,55",
    };
    QTest::newRow("network 80 mm") << false << 80 << wide;
    QTest::newRow("network 58 mm") << false << 58 << narrow;
    QTest::newRow("CUPS queue 80 mm") << true << 80 << wide;
}

void TestEscPos::ticketReachesPrinter()
{
    QFETCH(bool, throughCups);
    QFETCH(int, paper);
    QFETCH(QStringList, expected);
    TestDatabase t;
    const StoredDocument doc = storeSale(t.dm);
    if (throughCups)
        cancelQueuedJobs();
    // Port 0 takes any free port and reports it through destination(); through CUPS it listens on
    // the fixed port the raw queue forwards to.
    Listener printer(throughCups ? kRawQueuePort : 0);
    const QString destination = throughCups ? kRawQueue : printer.destination();

    const PrintResult r = ImprimirDocumento(t.dm.DB, QStringLiteral("C"), doc.idf, nullptr, {},
                                            escPos(destination, paper));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.outcome, PrintOutcome::Printed);
    // decode turns the received bytes back into text lines with their style, and counts the code
    // page, raster, cuts and drawer pulses.
    const Printout p = decode(printer.take());
    QVERIFY2(p.error.isEmpty(), qPrintable(p.error));
    // On a mismatch the whole ticket is printed to the log, easier to read than the list
    // comparison alone.
    if (p.texts() != expected)
        qDebug().noquote() << p.texts().join(u'\n');
    QCOMPARE(p.texts(), expected);
    // 19 is what CP858 maps to in the encoding data, the page used when the settings leave it
    // unchanged.
    QCOMPARE(p.codePage, 19);
    // init removed the logo file, so no raster image is sent.
    QVERIFY(p.raster.isEmpty());
    QCOMPARE(p.cuts, 1);
    QVERIFY(p.endsWithCut);
    QCOMPARE(p.pulses, 0);
    // The shop's name as the design has it: bold, large, centred; the total bold, normal height.
    QCOMPARE(p.lines.first().bold, true);
    QCOMPARE(p.lines.first().doubleHeight, true);
    QCOMPARE(p.lines.first().align, 1);
    // The last two lines are "Forma de pago:" and the cash line, so the third from the end is
    // TOTAL.
    const Printout::Line &total = p.lines.at(p.lines.size() - 3); // above how it was paid
    QCOMPARE(total.bold, true);
    QCOMPARE(total.doubleHeight, false);
    QCOMPARE(p.lines.last().bold, false);
    QCOMPARE(p.lines.at(1).bold, false);
    // Align 0 is left, where the address line sits.
    QCOMPARE(p.lines.at(1).align, 0);
}

void TestEscPos::logoPrintsAsRaster()
{
    TestDatabase t;
    const StoredDocument doc = storeSale(t.dm);
    // Black on the left half, white on the right.
    QImage logo(600, 100, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter(&logo).fillRect(0, 0, 300, 100, Qt::black);
    // Saved as JPEG; the checks below read bytes far from the black and white edge, where
    // compression noise cannot flip a dot.
    QVERIFY(logo.save(AppPaths::logoFile(), "JPG"));
    Listener printer;

    const PrintResult r = ImprimirDocumento(t.dm.DB, QStringLiteral("C"), doc.idf, nullptr, {},
                                            escPos(printer.destination(), 58));
    QCOMPARE(r.outcome, PrintOutcome::Printed);
    const Printout p = decode(printer.take());
    QVERIFY2(p.error.isEmpty(), qPrintable(p.error));
    // Scaled to the 384 dots of 58 mm paper, keeping its proportions.
    QCOMPARE(p.raster, QSize(384, 64));
    // Byte 0 holds the first eight dots, all black; byte 47 is the last of the row's 48 bytes, in
    // the white half.
    QCOMPARE(quint8(p.rasterFirstRow.at(0)), quint8(0xff));
    QCOMPARE(quint8(p.rasterFirstRow.at(47)), quint8(0x00));
    QCOMPARE(p.lines.first().text, QStringLiteral("ALMACÉN LA ESQUINA"));
}

void TestEscPos::printerGoneKeepsSaleAndReprints_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("message");
    // closedPort() gives a destination where nothing listens; each message is only the start of
    // the error, and every failure ends with the sentence that the sale was kept.
    QTest::newRow("network printer off") << closedPort() << "No se pudo conectar con la impresora";
    QTest::newRow("queue removed") << "TarvoNoExiste"
                                   << "La impresora «TarvoNoExiste» no existe.";
    QTest::newRow("queue stopped")
        << "TarvoDetenida"
        << "La impresora «TarvoDetenida» está detenida o no acepta trabajos.";
}

void TestEscPos::printerGoneKeepsSaleAndReprints()
{
    QFETCH(QString, destination);
    QFETCH(QString, message);
    TestDatabase t;
    const StoredDocument doc = storeSale(t.dm);

    const PrintResult r = ImprimirDocumento(t.dm.DB, QStringLiteral("C"), doc.idf, nullptr, {},
                                            escPos(destination));
    QCOMPARE(r.outcome, PrintOutcome::Failed);
    QVERIFY2(r.error.startsWith(message), qPrintable(r.error));
    QVERIFY2(r.error.endsWith(QStringLiteral("El ticket no se imprimió. La venta quedó guardada.")),
             qPrintable(r.error));
    // The failed print left the one sale stored.
    QCOMPARE(storedDocuments(t.dm.DB), 1);

    // Printed again once a printer answers, the same ticket.
    Listener printer;
    // Reprinting reads the same document by its idf; the count staying at 1 shows nothing was
    // stored again.
    const PrintResult again = ImprimirDocumento(t.dm.DB, QStringLiteral("C"), doc.idf, nullptr, {},
                                                escPos(printer.destination()));
    QCOMPARE(again.outcome, PrintOutcome::Printed);
    QCOMPARE(decode(printer.take()).lines.last().text.simplified(),
             QStringLiteral("Efectivo 2516,55"));
    QCOMPARE(storedDocuments(t.dm.DB), 1);
}

void TestEscPos::drawer_data()
{
    QTest::addColumn<bool>("escPosPrinter");
    QTest::addColumn<bool>("hasDrawer");
    QTest::addColumn<bool>("opens");
    QTest::newRow("ESC/POS with a drawer") << true << true << true;
    QTest::newRow("ESC/POS without a drawer") << true << false << false;
    QTest::newRow("system dialog") << false << true << false;
}

void TestEscPos::drawer()
{
    QFETCH(bool, escPosPrinter);
    QFETCH(bool, hasDrawer);
    QFETCH(bool, opens);
    Listener printer;
    TicketPrinterSettings s = escPos(printer.destination());
    s.cajon = hasDrawer;
    if (!escPosPrinter)
        s.modo = TicketPrinterSettings::DialogoSistema;

    // An empty string means the pulse was sent; a refusal returns a message instead.
    const QString error = AbrirCajon(s);
    QCOMPARE(error.isEmpty(), opens);
    // Waits up to 30 s when a pulse is expected, and only 200 ms when none should come, so the
    // refusing rows end quickly.
    const Printout p = decode(printer.take(opens ? 30000 : 200));
    QCOMPARE(p.pulses, opens ? 1 : 0);
    // Opening the drawer sends only the pulse: no text and no cut.
    QVERIFY(p.lines.isEmpty());
    QCOMPARE(p.cuts, 0);
    if (!opens)
        QVERIFY(error.startsWith(QStringLiteral("La impresora de tickets no tiene un cajón")));
}

void TestEscPos::optionsWindowKeepsChoice()
{
    IniFile ini(AppPaths::settingsFile());
    Options o(ini);
    TFConfig_gral w(o);
    windowdriver::showOnScreen(&w);
    TicketPrinterBox *box = child<TicketPrinterBox>(&w, "impresoraTickets");
    // Off by default: the system's dialog, the ESC/POS settings greyed out.
    QCOMPARE(child<RadioGroup>(box, "r_ticket")->itemIndex(), 0);
    QVERIFY(!child<QGroupBox>(box, "panelEscPos")->isEnabled());

    // Choosing the second option enables the ESC/POS panel and is saved as Modo 1.
    windowdriver::choose(child<RadioGroup>(box, "r_ticket"), 1);
    QVERIFY(child<QGroupBox>(box, "panelEscPos")->isEnabled());
    QTest::keyClicks(child<QLineEdit>(box, "EDestino"), QStringLiteral("caja1:9100"));
    // setCurrentIndex does not emit activated, which Qt raises only for a user's choice; emitting
    // it imitates that choice.
    child<QComboBox>(box, "CMB_papel")
        ->setCurrentIndex(child<QComboBox>(box, "CMB_papel")->findData(58));
    emit child<QComboBox>(box, "CMB_papel")
        ->activated(child<QComboBox>(box, "CMB_papel")->currentIndex());
    child<QComboBox>(box, "CMB_pagina")->setCurrentText(QStringLiteral("CP850"));
    emit child<QComboBox>(box, "CMB_pagina")
        ->activated(child<QComboBox>(box, "CMB_pagina")->currentIndex());
    // Both boxes start unchecked, so one click each leaves them checked and saved as 1.
    child<QCheckBox>(box, "ChkCajon")->click();
    child<QCheckBox>(box, "ChkQrImagen")->click();
    // Closing through Btn_cerrar hides the window and writes the settings file.
    QTest::mouseClick(child<QPushButton>(&w, "Btn_cerrar"), Qt::LeftButton);
    QVERIFY(!w.isVisible());

    // A second IniFile reads the file from disk, proving the values were written rather than only
    // held in ini.
    IniFile file(ini.path());
    QVERIFY(file.load());
    const QString section = TicketPrinterSettings::kSection;
    QCOMPARE(file.value(section, "Modo"), QStringLiteral("1"));
    QCOMPARE(file.value(section, "Destino"), QStringLiteral("caja1:9100"));
    QCOMPARE(file.value(section, "Papel"), QStringLiteral("58"));
    QCOMPARE(file.value(section, "PaginaCodigos"), QStringLiteral("CP850"));
    QCOMPARE(file.value(section, "Cajon"), QStringLiteral("1"));
    QCOMPARE(file.value(section, "CodigoQR"), QStringLiteral("1"));
    // The general options keep their nine keys.
    QCOMPARE(file.value(Options::kSection, "r_impre.ItemIndex"), QStringLiteral("0"));

    Options again(ini);
    QVERIFY(again.load());
    QCOMPARE(again.impresoraTickets(), o.impresoraTickets());
    // 58 mm paper gives 32 columns, the width of the narrow ticket above.
    QCOMPARE(again.impresoraTickets().columnas(), 32);
    // A new window built from the reloaded options shows the saved choices without being put on
    // screen.
    TFConfig_gral shown(again);
    QCOMPARE(child<QLineEdit>(&shown, "EDestino")->text(), QStringLiteral("caja1:9100"));
    QCOMPARE(child<QComboBox>(&shown, "CMB_pagina")->currentText(), QStringLiteral("CP850"));
    QVERIFY(child<QCheckBox>(&shown, "ChkCajon")->isChecked());
    QVERIFY(child<QCheckBox>(&shown, "ChkQrImagen")->isChecked());
}

QTEST_MAIN(TestEscPos)
#include "test_escpos.moc"
