/*
 * Reads what documents show by running command-line tools through one helper that waits up to a
 * minute for each run. pdftotext gives the text, pdftoppm and zbarimg give the QR codes, and
 * ssconvert gives the spreadsheet cells.
 */
#include "PdfText.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

namespace {

// The tool's output, or nothing with its error output in error when it fails.
std::optional<QString> outputOf(const QString &program, const QStringList &args, QString *error)
{
    QProcess p;
    p.start(program, args);
    // A run that takes more than 60 s or exits with a non-zero code counts as a failure. Standard
    // output is read as UTF-8.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QString::fromLocal8Bit(p.readAllStandardError());
        return std::nullopt;
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

QString pdfText(const QString &path)
{
    QString error;
    // "-" sends the text to standard output. A failure gives an empty text.
    return outputOf(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}, &error)
        .value_or(QString());
}

QString runTool(const QString &program, const QStringList &args)
{
    QString error;
    // For example, "<ssconvert falló: ...>" with the tool's error output.
    return outputOf(program, args, &error)
        .value_or(QStringLiteral("<%1 falló: %2>").arg(program, error));
}

QString qrCodesInImage(const QString &imagePath)
{
    QString error;
    // -Sdisable turns off every symbology and -Sqrcode.enable turns QR back on, so only QR codes
    // are reported. --raw leaves out the type prefix, and trimmed() drops the final newline.
    return outputOf(QStringLiteral("zbarimg"),
                    {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                     QStringLiteral("-Sqrcode.enable"), imagePath},
                    &error)
        .value_or(QString())
        .trimmed();
}

QString qrCodesInPdf(const QString &path)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    QString error;
    // Only page 1 is rendered, at 200 dpi. -singlefile makes the image name the prefix plus
    // ".png", with no page number. The image goes away with the temporary folder when the function
    // returns.
    if (!outputOf(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-f"),
                   QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                   QStringLiteral("-singlefile"), QStringLiteral("-png"), path, prefix},
                  &error))
        return {};
    return qrCodesInImage(prefix + QStringLiteral(".png"));
}

QList<QStringList> xlsxCells(const QString &xlsx, const QString &format)
{
    // For "book.xlsx" and "raw", the CSV is book.xlsx.raw.csv, next to the spreadsheet. The
    // conversion's result is not checked; a CSV that cannot be opened just gives no rows.
    const QString csv = xlsx + u'.' + format + QStringLiteral(".csv");
    runTool(QStringLiteral("ssconvert"),
            {QStringLiteral("--export-type=Gnumeric_stf:stf_assistant"), QStringLiteral("-O"),
             QStringLiteral("format=%1 separator=, quoting-mode=never").arg(format), xlsx, csv});
    QFile f(csv);
    QList<QStringList> rows;
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
        rows << line.split(u',');
    return rows;
}
