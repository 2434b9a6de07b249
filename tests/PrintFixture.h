#pragma once

#include "DocumentPrinter.h"

#include <QString>

// Printing into PDF files, for the tests of printed documents.
namespace printfixture {

// A PDF path in the scratch folder, with no file there yet.
QString scratchPdf(const QString &name);

// Hooks that write whatever would be printed or previewed into a PDF file, counting the print
// dialogs and previews shown.
reports::PrintHooks pdfHooks(const QString &path, int *dialogs = nullptr, int *previews = nullptr);

} // namespace printfixture
