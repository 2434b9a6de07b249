#include "PrintFixture.h"

#include "ReportEngine.h"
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

PrintHooks pdfHooks(const QString &path, int *dialogs, int *previews)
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
        QCOMPARE(writePdf(report, path), QString());
    };
    return hooks;
}

} // namespace printfixture
