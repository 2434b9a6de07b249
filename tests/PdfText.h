#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The text of a PDF file as pdftotext reads it; empty when it cannot be read.
QString pdfText(const QString &path);

// What a command-line tool writes on its output; when it fails, a text that says so with its
// error output, so a comparison with it fails showing why.
QString runTool(const QString &program, const QStringList &args);

// What the QR codes in a picture say, one per line, as zbarimg reads them; empty when none.
QString qrCodesInImage(const QString &imagePath);
// The same for the first page of a PDF file, rendered as the eye sees it (pdftoppm).
QString qrCodesInPdf(const QString &path);
// The cells of the first sheet of an .xlsx file as ssconvert reads them, one list per row (empty
// rows left out): as shown ("preserve") or as stored ("raw").
QList<QStringList> xlsxCells(const QString &xlsx, const QString &format);
