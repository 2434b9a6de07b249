/*
 * Checks that stored sale documents print correctly through ImprimirDocumento. Each case stores a
 * document in a fresh TestDatabase and prints it, mostly with hooks from pdfHooks that count
 * dialogs and previews and leave a scratch PDF. The PDF is then read back as text to check what it
 * shows. Tickets go through the print dialog on a 100 × 279.4 mm page, while the other letters
 * open a preview on A4. The failure cases check the outcome, the message and that the sale's rows
 * stay stored. The no-printer case reruns this binary in a child process with a changed
 * environment.
 */
#include "DocumentFixture.h"
#include "DocumentPrinter.h"
#include "PdfText.h"
#include "PrintFixture.h"
#include "ReportEngine.h"
#include "ReportPreview.h"
#include "SaleDocument.h"
#include "Sql.h"
#include "Templates.h"
#include "TestDatabase.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QToolBar>
#include <QtTest>

using namespace reports;
using namespace documentfixture;
using namespace printfixture;
using testdb::run;

namespace {

// Whether the first page of a PDF has that size in millimetres, give or take the rounding to
// whole points that pdfinfo shows.
bool pdfPageIs(const QString &path, QSizeF mm)
{
    // The pattern reads pdfinfo's "Page size: W x H pts" line. If the tool's output lacks that
    // line, hasMatch is false and the page never counts as matching.
    const QRegularExpressionMatch m = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)")
                                          .match(runTool(QStringLiteral("pdfinfo"), {path}));
    // 72 points per inch over 25.4 mm per inch: A4's 210 mm is about 595.3 pt, and the tolerance
    // of one point absorbs pdfinfo's rounding.
    const double pointsPerMm = 72 / 25.4;
    return m.hasMatch() && qAbs(m.captured(1).toDouble() - mm.width() * pointsPerMm) < 1
           && qAbs(m.captured(2).toDouble() - mm.height() * pointsPerMm) < 1;
}

// How many rows of the table belong to the document.
int rowsOf(const QSqlDatabase &db, const QString &table, const QString &column, int idf)
{
    // Table and column names cannot be bound, so arg splices them into the text. Only the document
    // id goes in as the bound :N.
    const QString statement = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :N");
    return testdb::scalar(db, statement.arg(table, column), {{QStringLiteral(":N"), idf}}).toInt();
}

} // namespace

// Printing stored documents: on the ticket printer, in the preview, and when printing fails.
class TestReports : public QObject
{
    Q_OBJECT

private slots:

    void documentPrints_data();
    void documentPrints();
    void notPrintedLetters_data();
    void notPrintedLetters();
    void onlyFirstShopRowHeadsTheDocument();
    void missingCustomerAndOperatorStillPrint();
    void documentWithoutLinesPrintsItsHeader();
    void unknownDocumentFails();
    void ticketThroughRealQueue();
    void printerProblemsKeepTheSale_data();
    void printerProblemsKeepTheSale();
    void noPrinterInstalled();
    void previewNavigatesAndExports();
};

// Each row holds the letter the sample is stored and printed under, the title the PDF must carry,
// whether it prints as a ticket, and whether a taxes line appears. It also holds the preview title
// and proposed file name joined by "|", and the letter shown in the letter box.
void TestReports::documentPrints_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("isTicket");
    QTest::addColumn<bool>("showsTaxes");
    QTest::addColumn<QString>("previewed"); // the preview's title and the file name it proposes
    QTest::addColumn<QString>("boxLetter"); // what the letter box shows
    // A ticket goes to the print dialog, never to a preview, so the shown text is expected to stay
    // empty.
    QTest::newRow("ticket") << "C"
                            << "" << true << false << ""
                            << "";
    // The proposed file name pads the sample's number 4711 to eight digits.
    QTest::newRow("factura A") << "A"
                               << "FACTURA \"A\"" << false << true
                               << "Vista previa: Factura A|Factura A 00004711.pdf"
                               << "A";
    QTest::newRow("factura B") << "B"
                               << "FACTURA \"B\"" << false << true
                               << "Vista previa: Factura B|Factura B 00004711.pdf"
                               << "B";
    // A shop that charges no VAT: the invoice C itemises none.
    QTest::newRow("factura C") << "FC"
                               << "FACTURA \"C\"" << false << false
                               << "Vista previa: Factura C|Factura C 00004711.pdf"
                               << "C";
    // Never valid as an invoice: the letter X and the words that say so.
    QTest::newRow("presupuesto") << "P"
                                 << "PRESUPUESTO" << false << true
                                 << "Vista previa: Presupuesto|Presupuesto 00004711.pdf"
                                 << "X";
    // A remito itemises no taxes and its box shows R.
    QTest::newRow("remito") << "R"
                            << "REMITO" << false << false
                            << "Vista previa: Remito|Remito 00004711.pdf"
                            << "R";
}

void TestReports::documentPrints()
{
    QFETCH(QString, letter);
    QFETCH(QString, title);
    QFETCH(bool, isTicket);
    QFETCH(bool, showsTaxes);
    QFETCH(QString, previewed);
    QFETCH(QString, boxLetter);
    TestDatabase t;
    // storeSample stores the shared sample sale under the row's letter and returns its IDF.
    const int idf = storeSample(t.dm.DB, letter);
    const QString pdf = scratchPdf("document" + letter);
    int dialogs = 0;
    int previews = 0;
    QString shown;
    const PrintResult result = ImprimirDocumento(t.dm.DB, letter, idf, nullptr,
                                                 pdfHooks(pdf, &dialogs, &previews, &shown));
    QCOMPARE(shown, previewed);
    keep(pdf, "document-" + letter);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    // A ticket ends Printed after exactly one dialog. Every other letter ends Previewed after one
    // preview and no dialog.
    QCOMPARE(result.outcome, isTicket ? PrintOutcome::Printed : PrintOutcome::Previewed);
    QCOMPARE(dialogs, isTicket ? 1 : 0);
    QCOMPARE(previews, isTicket ? 0 : 1);

    // 279.4 mm is eleven inches, the ticket page's length; other documents are A4.
    QVERIFY(pdfPageIs(pdf, isTicket ? QSizeF(100, 279.4) : QSizeF(210, 297)));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("ALMACÉN LA ESQUINA"), qPrintable(text));
    QVERIFY(text.contains("AV. SIEMPREVIVA 742"));
    QVERIFY(text.contains("VILLA ÑUÑOA"));
    QVERIFY(text.contains("TE: 4444-5555"));
    QVERIFY(text.contains("Nº Ticket:"));
    // The date with its four-digit year, whatever the machine's language.
    QVERIFY2(text.contains("14/03/2026"), qPrintable(text));
    // The pattern needs 4711 bounded by whitespace or text ends, so the padded 00004711 or a
    // longer figure does not satisfy it.
    QVERIFY2(text.contains(QRegularExpression("(^|\\s)4711(\\s|$)")), "the document's number");
    // Lines in the order they were entered, the manual one with its own description.
    const qsizetype yerba = text.indexOf("YERBA MATE 1KG");
    const qsizetype queso = text.indexOf("QUESO CREMOSO");
    const qsizetype manual = text.indexOf("VARIOS CARNICERIA");
    QVERIFY(yerba >= 0 && queso > yerba && manual > queso);
    // Amounts print with a decimal comma. The line subtotals are 2 × 1250,50 = 2501,00, 1,5 ×
    // 899,99 ≈ 1349,99, and 100,00 for the manual line.
    for (const char *figure : {"2501,00", "1250,50", "1,5", "899,99", "1349,99", "100,00"})
        QVERIFY2(text.contains(figure), figure);
    QVERIFY(text.contains("TOTAL"));
    // 2501,00 + 1349,99 + 100,00 = 3950,99.
    QVERIFY(text.contains("3950,99"));
    // Taxes appear for A, B and P and are absent for the ticket, FC and R, as the showsTaxes
    // column sets.
    QCOMPARE(text.contains("Impuestos"), showsTaxes);
    QCOMPARE(text.contains("685,72"), showsTaxes);
    // Only letter A breaks out the net: 3265,27 plus 685,72 in taxes gives the 3950,99 total.
    QCOMPARE(text.contains("Neto") && text.contains("3265,27"), letter == "A");
    if (!isTicket) {
        QVERIFY(text.contains(title));
        QCOMPARE(text.contains("DOCUMENTO NO VÁLIDO COMO FACTURA"), letter == "P");
        // The letter box holds its letter, alone on its line.
        QVERIFY2(text.contains(QRegularExpression("(^|\\n)" + boxLetter + "\\n")),
                 qPrintable(text));
        for (const char *customer : {"JOSÉ", "PÉREZ", "20123456", "CALLE 9", "1122"})
            QVERIFY2(text.contains(QString::fromUtf8(customer)), customer);
        for (const char *column : {"CODIGO", "DESCRIPCION", "CANTIDAD", "PRECIO", "SUBTOTAL"})
            QVERIFY2(text.contains(column), column);
        QVERIFY(text.contains("7790001"));
    } else {
        // The ticket carries no CODIGO column, unlike the page documents.
        for (const char *column : {"DESCRIPCION", "CANTIDAD", "PRECIO", "SUBTOTAL"})
            QVERIFY2(text.contains(column), column);
    }
}

// Credit notes, debit notes and an empty letter are all expected to print nothing.
void TestReports::notPrintedLetters_data()
{
    QTest::addColumn<QString>("letter");
    QTest::newRow("nota de crédito") << "NC";
    QTest::newRow("nota de débito") << "ND";
    QTest::newRow("empty") << "";
}

void TestReports::notPrintedLetters()
{
    QFETCH(QString, letter);
    TestDatabase t;
    // With an empty letter the sample is still stored as NC, so the document exists; only the
    // letter passed to printing is empty.
    const int idf = storeSample(t.dm.DB, letter.isEmpty() ? QStringLiteral("NC") : letter);
    int dialogs = 0;
    int previews = 0;
    const PrintResult result = ImprimirDocumento(t.dm.DB, letter, idf, nullptr,
                                                 pdfHooks(scratchPdf("none"), &dialogs, &previews));
    // Nothing to print is not an error, and neither a dialog nor a preview opens.
    QCOMPARE(result.outcome, PrintOutcome::NothingToPrint);
    QVERIFY(result.error.isEmpty());
    QCOMPARE(dialogs + previews, 0);
}

void TestReports::onlyFirstShopRowHeadsTheDocument()
{
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, "A");
    // A second shop row is added. Counting each line exactly once shows the extra row does not
    // duplicate the document's lines.
    run(t.dm.DB, QStringLiteral("INSERT INTO EMPRESA (NOMBRE) VALUES ('OTRA SUCURSAL')"));
    const QString pdf = scratchPdf("twoshops");
    QCOMPARE(ImprimirDocumento(t.dm.DB, "A", idf, nullptr, pdfHooks(pdf)).outcome,
             PrintOutcome::Previewed);
    const QString text = pdfText(pdf);
    QCOMPARE(text.count("YERBA MATE 1KG"), 1);
    QCOMPARE(text.count("VARIOS CARNICERIA"), 1);
}

void TestReports::missingCustomerAndOperatorStillPrint()
{
    TestDatabase t;
    run(t.dm.DB, QStringLiteral("UPDATE EMPRESA SET NOMBRE = 'KIOSCO'"));
    // A single line whose 50.00 and 8.68 must print as 50,00 and 8,68 next to the shop name and
    // the B title.
    const int idf = storeDocument(t.dm.DB, "B", 12, 999, 99, "50.00",
                                  {{0, "RECARGA", "1", "50.00", "8.68"}});
    const QString pdf = scratchPdf("orphan");
    const PrintResult result = ImprimirDocumento(t.dm.DB, "B", idf, nullptr, pdfHooks(pdf));
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    const QString text = pdfText(pdf);
    for (const char *s : {"KIOSCO", "FACTURA \"B\"", "RECARGA", "50,00", "8,68"})
        QVERIFY2(text.contains(s), s);
}

void TestReports::documentWithoutLinesPrintsItsHeader()
{
    TestDatabase t;
    run(t.dm.DB, QStringLiteral("UPDATE EMPRESA SET NOMBRE = 'KIOSCO'"));
    // An empty line list: the ticket still prints its header, the 31 passed here, and a total of
    // 12,50.
    const int idf = storeDocument(t.dm.DB, "C", 31, 1, 1, "12.50", {});
    const QString pdf = scratchPdf("nolines");
    QCOMPARE(ImprimirDocumento(t.dm.DB, "C", idf, nullptr, pdfHooks(pdf)).outcome,
             PrintOutcome::Printed);
    const QString text = pdfText(pdf);
    for (const char *s : {"KIOSCO", "Nº Ticket:", "31", "TOTAL", "12,50"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
}

void TestReports::unknownDocumentFails()
{
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, "A");
    int previews = 0;
    // Stored as "A": asking for it as a ticket, or for a document that does not exist, fails.
    for (const auto &[letter, id] :
         {std::pair{QStringLiteral("C"), idf}, {QStringLiteral("A"), 999}}) {
        const PrintResult r = ImprimirDocumento(
            t.dm.DB, letter, id, nullptr, pdfHooks(scratchPdf("unknown"), nullptr, &previews));
        QCOMPARE(r.outcome, PrintOutcome::Failed);
        QVERIFY2(r.error.contains("No se encontró el documento"), qPrintable(r.error));
        QVERIFY(r.error.contains("La venta quedó guardada."));
    }
    // Neither failure may open a preview.
    QCOMPARE(previews, 0);
}

void TestReports::ticketThroughRealQueue()
{
    // A missing queue fails the case rather than skipping it, since it is part of the test setup.
    if (QPrinterInfo::printerInfo(QStringLiteral("TarvoPDF")).isNull())
        QFAIL("the queue TarvoPDF is missing: run scripts/test-services.sh");
    TestDatabase t;
    // A number of this run's own, so another program printing on the queue cannot pass for us.
    const int number = 100000 + int(QCoreApplication::applicationPid() % 800000);
    const int idf = storeSample(t.dm.DB, "C", number);
    const QString out = QStringLiteral("/tmp/tarvo-print/TarvoPDF.pdf");
    // Removing the old output first keeps an earlier run's file from satisfying the wait below.
    QFile::remove(out);
    QString chosen;
    PrintHooks hooks;
    // The hook records the printer the dialog would offer, redirects the job to TarvoPDF, and
    // returns true as an accepted dialog.
    hooks.printDialog = [&](QPrinter &printer, QWidget *) {
        chosen = printer.printerName();
        printer.setPrinterName(QStringLiteral("TarvoPDF"));
        return true;
    };
    const PrintResult result = ImprimirDocumento(t.dm.DB, "C", idf, nullptr, hooks);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(result.outcome, PrintOutcome::Printed);
    // The printer offered first must be the system default.
    QCOMPARE(chosen, QPrinterInfo::defaultPrinterName());
    // CUPS writes the job when its queue gets to it.
    QTRY_VERIFY_WITH_TIMEOUT(pdfText(out).contains(QString::number(number)), 60000);
    const QString text = pdfText(out);
    for (const char *s : {"ALMACÉN LA ESQUINA", "Nº Ticket:", "VARIOS CARNICERIA", "3950,99"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
}

void TestReports::printerProblemsKeepTheSale_data()
{
    // A value with a leading slash is taken as an output file path. Any other non-empty value is
    // taken as a queue name.
    QTest::addColumn<QString>("printer"); // a queue name, or a PDF path the printer cannot write
    QTest::addColumn<bool>("accept");
    QTest::addColumn<PrintOutcome>("outcome");
    QTest::addColumn<QString>("message");
    QTest::newRow("queue stopped") << "TarvoDetenida" << true << PrintOutcome::Failed
                                   << "La impresora «TarvoDetenida» está detenida";
    QTest::newRow("output unwritable") << "/no/existe/ticket.pdf" << true << PrintOutcome::Failed
                                       << "No se pudo comenzar a imprimir";
    // An empty message is contained in any string, so the cancelled row only checks the outcome.
    QTest::newRow("cancelled") << "" << false << PrintOutcome::Cancelled << "";
}

void TestReports::printerProblemsKeepTheSale()
{
    QFETCH(QString, printer);
    QFETCH(bool, accept);
    QFETCH(PrintOutcome, outcome);
    QFETCH(QString, message);
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, "C");
    PrintHooks hooks;
    hooks.printDialog = [&](QPrinter &p, QWidget *) {
        if (printer.startsWith('/')) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(printer);
        } else if (!printer.isEmpty()) {
            p.setPrinterName(printer);
        }
        // Returning false plays the user cancelling the dialog.
        return accept;
    };
    const PrintResult result = ImprimirDocumento(t.dm.DB, "C", idf, nullptr, hooks);
    QCOMPARE(result.outcome, outcome);
    QVERIFY2(result.error.contains(message), qPrintable(result.error));
    if (outcome == PrintOutcome::Failed)
        QVERIFY(result.error.endsWith("La venta quedó guardada."));
    // Whatever the print outcome, the document row and its three lines stay stored.
    QCOMPARE(rowsOf(t.dm.DB, "DOCUMENTOS", "IDF", idf), 1);
    QCOMPARE(rowsOf(t.dm.DB, "DETALLE_DOC", "IDFAC", idf), 3);
}

void TestReports::noPrinterInstalled()
{
    // libcups reads its server once per process: the case runs again in a child process that
    // talks to no CUPS at all.
    if (qEnvironmentVariableIsEmpty("TARVO_TEST_NO_CUPS")) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVO_TEST_NO_CUPS", "1");
        // CUPS_SERVER is pointed at a socket path in the scratch folder rather than the real
        // server.
        env.insert("CUPS_SERVER", QDir(TestDatabase::scratchFolder()).filePath("no-cups.sock"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Passing the slot name makes the child run only this case.
        child.start(QCoreApplication::applicationFilePath(), {"noPrinterInstalled"});
        // The wait allows up to five minutes (300000 ms).
        QVERIFY(child.waitForFinished(300000));
        // Merged channels put the child's test log into the failure message.
        QVERIFY2(child.exitCode() == 0, child.readAll().constData());
        return;
    }
    // Precondition inside the child: no printer may be visible, or the case would not test this
    // path.
    QVERIFY(QPrinterInfo::availablePrinterNames().isEmpty());
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, "C");
    int dialogs = 0;
    const PrintResult result = ImprimirDocumento(t.dm.DB, "C", idf, nullptr,
                                                 pdfHooks(scratchPdf("nocups"), &dialogs));
    QCOMPARE(result.outcome, PrintOutcome::Failed);
    // The exact message is checked, and the dialog never opens.
    QCOMPARE(result.error, QStringLiteral("No hay ninguna impresora instalada: el ticket no se "
                                          "imprimió. La venta quedó guardada."));
    QCOMPARE(dialogs, 0);
    QCOMPARE(rowsOf(t.dm.DB, "DETALLE_DOC", "IDFAC", idf), 3);
}

void TestReports::previewNavigatesAndExports()
{
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, "A");
    const auto layout = builtInTemplate(QStringLiteral("FacturaA"), nullptr);
    ReportData data = loadSaleDocument(t.dm.DB, "A", idf);
    // The sample's first line plus 60 copies makes 63 rows, which spill onto three A4 pages.
    const auto line = data.sets[0].rows.first();
    for (int i = 0; i < 60; ++i)
        data.sets[0].rows.append(line);
    ReportPreview preview(prepareReport(*layout, data));
    preview.show();
    QCOMPARE(preview.pageCount(), 3);
    preview.goToPage(3);
    QCOMPARE(preview.currentPage(), 3);
    // A page beyond the last leaves the current page unchanged, at 3.
    preview.goToPage(9);
    QCOMPARE(preview.currentPage(), 3);
    QStringList captions;
    for (const QAction *a : preview.findChild<QToolBar *>()->actions())
        captions.append(a->text());
    for (const char *c : {"Imprimir", "Configurar página", "Exportar a PDF", "Acercar", "Alejar",
                          "Primera", "Anterior", "Siguiente", "Última", "Cerrar"})
        QVERIFY2(captions.contains(QString::fromUtf8(c)), c);
    const QString pdf = scratchPdf("preview");
    // exportPdf returns an empty string on success and a message otherwise.
    QCOMPARE(preview.exportPdf(pdf), QString());
    // The header repeats on each page, so "Nº Ticket:" appears once per page, three times.
    QCOMPARE(pdfText(pdf).count("Nº Ticket:"), 3);
    QVERIFY(!preview.exportPdf("/no/existe/x.pdf").isEmpty());
}

QTEST_MAIN(TestReports)
#include "test_reports.moc"
