#include "PrintFixture.h"

#include "ReportEngine.h"
#include "ReportPreview.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QtTest>

namespace printfixture {

using namespace reports;

QString scratchPdf(const QString &name)
{
    const QString path = QDir(TestDatabase::scratchFolder()).filePath(name + ".pdf");
    QFile::remove(path);
    return path;
}

PrintHooks pdfHooks(const QString &path, int *dialogs, int *previews, QString *previewed)
{
    PrintHooks hooks;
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
        QCOMPARE(preview.exportPdf(path), QString());
    };
    return hooks;
}

void keep(const QString &pdf, const QString &name)
{
    const QString folder = qEnvironmentVariable("TARVO_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    const QString kept = QDir(folder).filePath(name + ".pdf");
    QFile::remove(kept);
    QVERIFY(QFile::copy(pdf, kept));
}

} // namespace printfixture
