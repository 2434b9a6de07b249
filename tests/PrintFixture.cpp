/*
 * Sends what the tests print either to a PDF file or to the CUPS test queue. It does this through
 * hooks that replace the print dialog and the preview window. It also fetches what the queue
 * printed and can keep copies for viewing.
 */
#include "PrintFixture.h"

#include "PdfText.h"
#include "ReportEngine.h"
#include "ReportPreview.h"
#include "TestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QtTest>

namespace printfixture {

using namespace reports;

QString scratchPdf(const QString &name)
{
    const QString path = QDir(TestDatabase::scratchFolder()).filePath(name + ".pdf");
    // Removed so a test can tell whether the file was written this time.
    QFile::remove(path);
    return path;
}

PrintHooks pdfHooks(const QString &path, int *dialogs, int *previews, QString *previewed)
{
    PrintHooks hooks;
    // The lambdas hold copies of the path and of the pointers, and each counter or output is
    // skipped when its pointer is null. The dialog is accepted at once, with the printer set to
    // write the PDF file.
    hooks.printDialog = [=](QPrinter &printer, QWidget *) {
        if (dialogs)
            ++*dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    };
    hooks.preview = [=](const PreparedReport &report, QWidget *) {
        if (previews)
            ++*previews;
        const ReportPreview preview(report);
        if (previewed)
            *previewed = preview.windowTitle() + u'|' + proposedFileName(preview.subject());
        // exportPdf's result is compared with an empty text, which is the success case. A mismatch
        // records the failure and returns from the hook.
        QCOMPARE(preview.exportPdf(path), QString());
    };
    return hooks;
}

PrintHooks queueHooks(const QString &queue)
{
    PrintHooks hooks;
    hooks.printDialog = [=](QPrinter &printer, QWidget *) {
        printer.setPrinterName(queue);
        return true;
    };
    // No preview is shown: the whole report is rendered straight to the queue, named by its
    // subject and with its page layout.
    hooks.preview = [=](const PreparedReport &report, QWidget *) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(queue);
        printer.setDocName(subjectOf(report));
        applyPrinterLayout(printer, report.layout);
        QCOMPARE(renderAll(report, printer), QString());
    };
    return hooks;
}

QString takeQueuedPdf(const QString &marker, const QString &name, int timeoutMs)
{
    const QString copy = scratchPdf(name);
    QElapsedTimer waited;
    waited.start();
    // Polls every 200 ms until the marker shows up or timeoutMs has passed.
    while (waited.elapsed() < timeoutMs) {
        // Copied first, then read: the queue may write another job over the file meanwhile.
        QFile::remove(copy);
        if (QFile::copy(kPdfQueueFile, copy) && pdfText(copy).contains(marker))
            return copy;
        QTest::qWait(200);
    }
    return {};
}

void keep(const QString &pdf, const QString &name)
{
    const QString folder = qEnvironmentVariable("TARVO_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    const QString kept = QDir(folder).filePath(name + ".pdf");
    QFile::remove(kept);
    // A failed copy fails the running test.
    QVERIFY(QFile::copy(pdf, kept));
}

} // namespace printfixture
