#pragma once

#include "DocumentPrinter.h"

#include <QString>

// Printing into PDF files, for the tests of printed documents.
namespace printfixture {

// A PDF path in the scratch folder, with no file there yet.
QString scratchPdf(const QString &name);

// Hooks that write whatever would be printed or previewed into a PDF file, counting the print
// dialogs and previews shown. A preview is the real one, exporting: previewed receives its title
// and the file name it proposes, as "Vista previa: Factura A|Factura A 00004711.pdf".
reports::PrintHooks pdfHooks(const QString &path, int *dialogs = nullptr, int *previews = nullptr,
                             QString *previewed = nullptr);

// The CUPS PDF queue of the tests and the file it writes every job into.
inline const QString kPdfQueue = QStringLiteral("TarvoPDF");
inline const QString kPdfQueueFile = QStringLiteral("/tmp/tarvo-print/TarvoPDF.pdf");

// Hooks that send tickets and previewed documents alike to the queue named, as a cashier who
// chose it in the print dialog would.
reports::PrintHooks queueHooks(const QString &queue = kPdfQueue);

// Waits for the queue's file to hold a job whose text contains marker (other programs print on
// the same queue) and returns a copy of it of the test's own under name; empty on timeout.
QString takeQueuedPdf(const QString &marker, const QString &name, int timeoutMs = 60000);

// Copies a PDF the test wrote into the folder $TARVO_SCREENSHOTS, when it is set, as NAME.pdf, to
// look at it as the shop would.
void keep(const QString &pdf, const QString &name);

} // namespace printfixture
