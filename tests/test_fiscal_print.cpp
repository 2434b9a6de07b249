/*
 * Checks how documents that the tax authority authorised are printed, and that other documents
 * print as they did before. Each case builds a fresh TestDatabase, stores a sample document, sets
 * the shop's fiscal data and records an authorisation, in that order, and only then calls
 * ImprimirDocumento. Hooks send the output to the shared PDF queue, to a scratch PDF or, through
 * ESC/POS settings, to a Listener. The extracted text or the decoded commands are searched for
 * required and forbidden strings. The QR address is decoded and compared field by field with the
 * Authorisation the case stored.
 */
#include "DocumentFixture.h"
#include "DocumentKinds.h"
#include "DocumentPrinter.h"
#include "FiscalCodes.h"
#include "PdfText.h"
#include "PrintFixture.h"
#include "Templates.h"
#include "TestDatabase.h"
#include "ThermalPrinter.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace reports;
using namespace documentfixture;
using namespace printfixture;

namespace {

// The QR address must start with this prefix; everything after it is base64 of a JSON object.
const QString kQrPage = QStringLiteral("https://www.afip.gob.ar/fe/qr/?p=");
const QString kTransparency = QStringLiteral(
    "Régimen de Transparencia Fiscal al Consumidor (Ley 27.743)");
const QString kResponsable = QStringLiteral("Responsable Inscripto");

// A CAE of this run's own, so a job another program prints on the shared queue never passes for
// ours; different for each case of the run.
QString uniqueCae()
{
    static int cases = 0;
    // The process id times 100 plus a counter that grows on each call. For pid 4321 on the third
    // call this gives 432102, which is padded to twelve digits and prefixed with 76, giving
    // 76000000432102. takeQueuedPdf picks out a job by this CAE.
    const qint64 n = QCoreApplication::applicationPid() * 100 + cases++;
    return QStringLiteral("76%1").arg(n % 1000000000000LL, 12, 10, QLatin1Char('0'));
}

// Whether the fiscal QR's address carries what the authority expects of this document: the
// sample's total and date, the shop's CUIT and the authorisation a.
void verifyQr(const QString &address, const Authorisation &a)
{
    QVERIFY2(address.startsWith(kQrPage), qPrintable(address));
    // Removes the prefix and base64-decodes the rest; Latin-1 is enough because base64 text is
    // plain ASCII.
    const QByteArray json = QByteArray::fromBase64(address.mid(kQrPage.size()).toLatin1());
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    // An empty object means the payload was not JSON or was not an object, so every comparison
    // below would be meaningless.
    QVERIFY2(!o.isEmpty(), json.constData());
    QCOMPARE(o.value("ver").toInt(), 1);
    QCOMPARE(o.value("fecha").toString(), QStringLiteral("2026-03-14"));
    // JSON numbers come back as doubles. An 11-digit CUIT or a 14-digit CAE is well under 2^53, so
    // the conversion to qint64 is exact.
    QCOMPARE(qint64(o.value("cuit").toDouble()), kShopCuit.toLongLong());
    QCOMPARE(o.value("ptoVta").toInt(), a.ptoVta);
    QCOMPARE(o.value("tipoCmp").toInt(), a.cbteTipo);
    QCOMPARE(qint64(o.value("nroCmp").toDouble()), a.number);
    // The amount exactly as written, with its two decimals.
    QVERIFY2(json.contains("\"importe\":3950.99,"), json.constData());
    QCOMPARE(o.value("moneda").toString(), QStringLiteral("PES"));
    QCOMPARE(o.value("tipoDocRec").toInt(), a.docTipo);
    QCOMPARE(qint64(o.value("nroDocRec").toDouble()), a.docNro.toLongLong());
    QCOMPARE(o.value("tipoCodAut").toString(), QStringLiteral("E"));
    // The CAE is compared as a number turned back into text; uniqueCae always starts with 76, so
    // no leading zero can be lost.
    QCOMPARE(QString::number(qint64(o.value("codAut").toDouble())), a.cae);
}

// An invoice B to a final consumer, authorised, for the notes to correct.
int storeAuthorisedInvoice(const QSqlDatabase &db)
{
    // Stored as letter B, for the credit-note rows to point at.
    const int idf = storeDocument(db, "B", 120, 1, 1, "100.00",
                                  {{0, "VARIOS", "1", "100.00", "17.36"}});
    // Authorised as type 6, number 122, to a consumer with no document; the credit-note rows
    // expect "Factura B 00001-00000122".
    authorise(db, idf,
              {6, 122, fiscalCodes::docNone, "0", fiscalCodes::consumidorFinal, uniqueCae()});
    return idf;
}

} // namespace

// The printed form of documents the tax authority authorised: its fiscal data and QR code, on the
// A4 forms and the ticket, through a real print queue and as ESC/POS commands.
class TestFiscalPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void authorisedDocumentPrints_data();
    void authorisedDocumentPrints();
    void classCPreviewsAsC_data();
    void classCPreviewsAsC();
    void unauthorisedDocumentPrintsAsBefore_data();
    void unauthorisedDocumentPrintsAsBefore();
    void escPosTicketCarriesTheQr_data();
    void escPosTicketCarriesTheQr();
    void ticketDesignSavedBeforeStillPrints();
};

void TestFiscalPrint::initTestCase()
{
    // Fails the whole run at once, since the queue-based cases cannot pass without this queue.
    if (QPrinterInfo::printerInfo(kPdfQueue).isNull())
        QFAIL("the queue TarvoPDF is missing: run scripts/test-services.sh");
}

void TestFiscalPrint::authorisedDocumentPrints_data()
{
    // The letter as stored. "NC" makes the case store an authorised invoice first; "C" is the
    // ticket, which is printed, not previewed.
    QTest::addColumn<QString>("letter"); // as stored
    QTest::addColumn<QString>("shop");   // the shop's VAT condition
    QTest::addColumn<int>("cbteTipo");
    QTest::addColumn<int>("docTipo");
    QTest::addColumn<QString>("docNro");
    QTest::addColumn<int>("condicion");
    QTest::addColumn<QStringList>("shows");
    QTest::addColumn<QStringList>("hides");

    const int rI = 1;
    const int cf = fiscalCodes::consumidorFinal;
    // The A form shows the net amount. 3265,27 net plus 685,72 VAT gives the sample's 3950,99
    // total.
    QTest::newRow("factura A") << "A" << kResponsable << 1 << 80 << "20123456786" << rI
                               << QStringList{"FACTURA",
                                              "COD. 01",
                                              "CUIT 20-12345678-6",
                                              "Condición frente al IVA: IVA Responsable Inscripto",
                                              "Neto",
                                              "3265,27"}
                               << QStringList{kTransparency, "FACTURA \"A\"", "27.618"};
    // To a monotributista, its VAT may be computed only under that regime (Ley 27.618).
    QTest::newRow("factura A a un monotributista")
        << "A" << kResponsable << 1 << 80 << "20123456786" << 6
        << QStringList{"COD. 01", "Condición frente al IVA: Responsable Monotributo",
                       "Sostenimiento", "27.618"}
        << QStringList{kTransparency};
    // Only a B to a consumer shows the transparency text and the VAT contained in the total.
    QTest::newRow("factura B a consumidor final")
        << "B" << kResponsable << 6 << 99 << "0" << cf
        << QStringList{"COD. 06", "Condición frente al IVA: Consumidor Final", kTransparency,
                       "IVA Contenido: 685,72", "Otros Impuestos Nacionales Indirectos: 0,00"}
        << QStringList{"FACTURA \"B\""};
    // With a Monotributo shop no tax line or VAT figure may appear.
    QTest::newRow("factura C de un monotributista")
        << "FC"
        << "Monotributo" << 11 << 96 << "20123456" << cf
        << QStringList{"FACTURA", "COD. 11", "DNI 20123456", "Condición frente al IVA: Monotributo"}
        << QStringList{kTransparency, "Impuestos", "685,72", "FACTURA \"C\""};
    QTest::newRow("nota de crédito C")
        << "NC"
        << "Monotributo" << 13 << 99 << "0" << cf
        << QStringList{"NOTA DE CRÉDITO", "COD. 13",
                       "Comprobante asociado: Factura B 00001-00000122"}
        << QStringList{kTransparency, "Impuestos", "685,72"};
    QTest::newRow("nota de crédito B")
        << "NC" << kResponsable << 8 << 99 << "0" << cf
        << QStringList{"NOTA DE CRÉDITO", "COD. 08",
                       "Comprobante asociado: Factura B 00001-00000122", kTransparency}
        << QStringList{};
    // The ticket layout puts the kind and the code on one line.
    QTest::newRow("ticket: factura B") << "C" << kResponsable << 6 << 99 << "0" << cf
                                       << QStringList{"FACTURA B - COD. 06", "Nº 00001-00000123",
                                                      kTransparency, "IVA Contenido: 685,72"}
                                       << QStringList{};
}

void TestFiscalPrint::authorisedDocumentPrints()
{
    QFETCH(QString, letter);
    QFETCH(QString, shop);
    QFETCH(int, cbteTipo);
    QFETCH(int, docTipo);
    QFETCH(QString, docNro);
    QFETCH(int, condicion);
    QFETCH(QStringList, shows);
    QFETCH(QStringList, hides);
    TestDatabase t;
    // Only credit notes refer to an invoice; 0 means none.
    const int invoice = letter == u"NC" ? storeAuthorisedInvoice(t.dm.DB) : 0;
    const int idf = storeSample(t.dm.DB, letter);
    setShopFiscalData(t.dm.DB, shop);
    // Number 123 and the 24/03/2026 date are what every row expects as "00001-00000123" and "Vto.
    // CAE".
    const Authorisation a{cbteTipo,           123, docTipo, docNro, condicion, uniqueCae(),
                          QDate(2026, 3, 24), 1,   invoice};
    authorise(t.dm.DB, idf, a);

    const PrintResult result = ImprimirDocumento(t.dm.DB, letter, idf, nullptr, queueHooks());
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    // The ticket goes straight to the printer; the A4 forms go through the preview first.
    QCOMPARE(result.outcome, letter == u"C" ? PrintOutcome::Printed : PrintOutcome::Previewed);
    // Finds our job on the shared queue by its CAE, under a name taken from the row's tag.
    const QString pdf = takeQueuedPdf(a.cae, QStringLiteral("fiscal-") + QTest::currentDataTag());
    QVERIFY2(!pdf.isEmpty(), "the queue never printed the document");
    keep(pdf, QStringLiteral("fiscal-%1-%2").arg(letter).arg(cbteTipo));

    const QString text = pdfText(pdf);
    // Strings every authorised document carries whatever its kind. 00001-00000123 is point of sale
    // 1 and number 123, padded to five and eight digits.
    for (const QString &s :
         QStringList{"CAE N°: " + a.cae, "Vto. CAE: 24/03/2026", "00001-00000123",
                     "CUIT: 30-71234567-1", "IIBB: 901-123456-7", "01/03/2015", "3950,99"}
             + shows)
        QVERIFY2(text.contains(s), qPrintable(s + "\n---\n" + text));
    // "Nº Ticket:" is the heading of a ticket printed without authorisation, so it must never
    // appear here.
    for (const QString &s : hides + QStringList{"Nº Ticket:"})
        QVERIFY2(!text.contains(s), qPrintable(s));
    verifyQr(qrCodesInPdf(pdf), a);
}

void TestFiscalPrint::classCPreviewsAsC_data()
{
    QTest::addColumn<QString>("letter"); // the kind chosen at the counter
    QTest::addColumn<int>("cbteTipo");
    // The hook reports the title and the file name joined by "|", which is how the rows below are
    // written.
    QTest::addColumn<QString>("previewed"); // the preview's title and the file name it proposes
    QTest::newRow("factura C") << "FC" << 11
                               << "Vista previa: Factura C|Factura C 00001-00000123.pdf";
    QTest::newRow("nota de crédito C")
        << "NC" << 13 << "Vista previa: Nota de Crédito C|Nota de Crédito C 00001-00000123.pdf";
}

// A Monotributo shop's documents, stored as C, are C on every paper and title: none shows the
// A or B form or a VAT figure.
void TestFiscalPrint::classCPreviewsAsC()
{
    QFETCH(QString, letter);
    QFETCH(int, cbteTipo);
    QFETCH(QString, previewed);
    TestDatabase t;
    const int invoice = letter == u"NC" ? storeAuthorisedInvoice(t.dm.DB) : 0;
    const int idf = storeSample(t.dm.DB, letter);
    setShopFiscalData(t.dm.DB, "Monotributo");
    // Confirms that the counter's kind was stored under the letter the kind table maps it to,
    // before anything is printed.
    QCOMPARE(
        testdb::scalar(t.dm.DB, "SELECT TRIM(LETRA) FROM DOCUMENTOS WHERE IDF = :f", {{":f", idf}})
            .toString(),
        documentKindTable::storedLetter(letter));
    const Authorisation a{
        cbteTipo,           123, 99,     "0", fiscalCodes::consumidorFinal, uniqueCae(),
        QDate(2026, 3, 24), 1,   invoice};
    authorise(t.dm.DB, idf, a);
    const QString pdf = scratchPdf("clase-c");
    QString shown;
    // The last hook argument receives what the preview showed, which is compared with the row.
    const PrintResult result = ImprimirDocumento(t.dm.DB, letter, idf, nullptr,
                                                 pdfHooks(pdf, nullptr, nullptr, &shown));
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(shown, previewed);
    keep(pdf, QStringLiteral("clase-c-%1").arg(letter));
    const QString text = pdfText(pdf);
    // The letter box holds C, alone on its line.
    QVERIFY2(text.contains(QRegularExpression("(^|\\n)C\\n")), qPrintable(text));
    // None of the B form's tax lines or its VAT figure may leak into a C document.
    for (const char *s : {"Impuestos", "Neto", "IVA Contenido", "685,72", "FACTURA \"B\""})
        QVERIFY2(!text.contains(QString::fromUtf8(s)), s);
}

void TestFiscalPrint::unauthorisedDocumentPrintsAsBefore_data()
{
    QTest::addColumn<QString>("letter");
    // Empty means no fiscal row is written. P and R give a row that has a CAE but is not approved.
    QTest::addColumn<QString>("estado"); // of its fiscal row; empty: none
    QTest::newRow("ticket sin facturación electrónica") << "C"
                                                        << "";
    QTest::newRow("factura B pendiente de CAE") << "B"
                                                << "P";
    QTest::newRow("factura A rechazada") << "A"
                                         << "R";
}

void TestFiscalPrint::unauthorisedDocumentPrintsAsBefore()
{
    QFETCH(QString, letter);
    QFETCH(QString, estado);
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, letter);
    setShopFiscalData(t.dm.DB, kResponsable);
    if (!estado.isEmpty()) {
        // Even with a CAE stored, a pending or rejected row must leave the printout unchanged.
        Authorisation a{6, 123, 99, "0", 5, uniqueCae()};
        a.estado = estado;
        authorise(t.dm.DB, idf, a);
    }
    const QString pdf = scratchPdf("unauthorised");
    const PrintResult result = ImprimirDocumento(t.dm.DB, letter, idf, nullptr, pdfHooks(pdf));
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    const QString text = pdfText(pdf);
    // The unauthorised ticket keeps its own heading, its ticket number and the total.
    for (const char *s : {"Nº Ticket:", "4711", "3950,99"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
    // "00001-" would be the start of the fiscal numbering, which must not appear.
    for (const char *s : {"CAE", "CUIT", "IIBB", "COD.", "00001-", "Transparencia"})
        QVERIFY2(!text.contains(QString::fromUtf8(s)), s);
    // An empty string means no QR code was found in the PDF.
    QCOMPARE(qrCodesInPdf(pdf), QString());
}

void TestFiscalPrint::escPosTicketCarriesTheQr_data()
{
    QTest::addColumn<int>("codigoQr");
    // The QR is either sent as the printer's own QR command or drawn as a raster image.
    QTest::newRow("comando QR de la impresora") << int(TicketPrinterSettings::QrComando);
    QTest::newRow("imagen") << int(TicketPrinterSettings::QrImagen);
}

void TestFiscalPrint::escPosTicketCarriesTheQr()
{
    QFETCH(int, codigoQr);
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, "C");
    setShopFiscalData(t.dm.DB, kResponsable);
    const Authorisation a{6, 123, 99, "0", 5, uniqueCae()};
    authorise(t.dm.DB, idf, a);
    Listener printer;
    TicketPrinterSettings settings;
    // EscPosDirecta writes raw commands to the Listener; decode turns the bytes back into text
    // lines, images, a QR and a cut.
    settings.modo = TicketPrinterSettings::EscPosDirecta;
    settings.destino = printer.destination();
    settings.codigoQr = TicketPrinterSettings::CodigoQr(codigoQr);

    // No hooks: with these settings the ticket goes only to the ESC/POS destination.
    const PrintResult r = ImprimirDocumento(t.dm.DB, "C", idf, nullptr, {}, settings);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    const Printout p = decode(printer.take());
    QVERIFY2(p.error.isEmpty(), qPrintable(p.error));
    const QString lines = p.texts().join(u'\n');
    for (const QString &s :
         {"CAE N°: " + a.cae, QStringLiteral("Vto. CAE: 24/03/2026"),
          QStringLiteral("00001-00000123"), QStringLiteral("FACTURA B - COD. 06"),
          QStringLiteral("CUIT: 30-71234567-1"), QStringLiteral("IVA Contenido: 685,72")})
        QVERIFY2(lines.contains(s), qPrintable(s + "\n---\n" + lines));
    QVERIFY(!lines.contains("Nº Ticket:"));
    // The ticket must end with a paper cut.
    QVERIFY(p.endsWithCut);

    if (codigoQr == TicketPrinterSettings::QrComando) {
        // The printer command must use model 2, error-correction level M, a module of 1 to 16
        // dots, and be printed exactly once.
        QCOMPARE(p.qr.model, 2);
        QCOMPARE(p.qr.level, 'M');
        QVERIFY(p.qr.moduleDots >= 1 && p.qr.moduleDots <= 16);
        QCOMPARE(p.qr.prints, 1);
        verifyQr(QString::fromLatin1(p.qr.data), a);
    } else {
        // In image mode no QR command may be sent; the QR must be the last raster image.
        QCOMPARE(p.qr.prints, 0);
        QVERIFY(!p.images.isEmpty());
        // Never wider than half the paper's 576 dots.
        QVERIFY(p.images.last().width() <= 288);
        // The image is written to a temporary PNG so that qrCodesInImage can read the QR back.
        QTemporaryDir dir;
        const QString png = dir.filePath("qr.png");
        QVERIFY(p.images.last().save(png));
        verifyQr(qrCodesInImage(png), a);
    }
}

// A ticket design saved in the older layout, with no fiscal fields, must still print.
void TestFiscalPrint::ticketDesignSavedBeforeStillPrints()
{
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, "C");
    setShopFiscalData(t.dm.DB, kResponsable);
    authorise(t.dm.DB, idf, {6, 123, 99, "0", 5, uniqueCae()});
    // A shop's own design, saved before documents had fiscal fields.
    QFile saved(savedTicketPath());
    QVERIFY(saved.open(QIODevice::WriteOnly));
    // The only band is a summary holding the total field.
    saved.write(R"({"name": "frxReport1",
        "page": {"width": 100, "height": 279.4, "margins": [3, 10, 3, 10]},
        "bands": [{"type": "reportSummary", "height": 9, "objects": [
            {"kind": "text", "rect": [0, 0, 90, 8], "text": "TOTAL [frxultdoc.TOTAL]"}]}]})");
    saved.close();

    const QString pdf = scratchPdf("saved-design");
    const PrintResult r = ImprimirDocumento(t.dm.DB, "C", idf, nullptr, pdfHooks(pdf));
    // Removed before the checks, because a failing QVERIFY returns at once and would leave the
    // design behind for later cases.
    QFile::remove(savedTicketPath());
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.outcome, PrintOutcome::Printed);
    // Its own design, with the customer's line every ticket has now.
    QCOMPARE(pdfText(pdf).simplified(), QStringLiteral("TOTAL 3950,99 Cliente: PÉREZ, JOSÉ"));
}

// Creates the application and runs every private slot; initTestCase runs first.
QTEST_MAIN(TestFiscalPrint)
#include "test_fiscal_print.moc"
