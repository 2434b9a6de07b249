#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// Printing a stored sale document on the template of its letter: the ticket goes to the default
// printer through the print dialog, invoices, quotations and delivery notes open in the preview,
// credit and debit notes print nothing. Printing never changes the stored sale: whatever
// happens, the caller only shows the error text.
namespace reports {

struct PreparedReport;

enum class PrintOutcome {
    Printed,        // the ticket went to the printer
    Previewed,      // the preview was shown and closed
    NothingToPrint, // the letter has no template ("NC", "ND")
    Cancelled,      // the print dialog was cancelled
    Failed,         // see error
};

struct PrintResult
{
    PrintOutcome outcome = PrintOutcome::NothingToPrint;
    QString error; // Spanish, for a message box; empty unless Failed
};

struct PrintHooks
{
    // Shows the print dialog for printer and says whether the user accepted it. Default: the
    // standard print dialog.
    std::function<bool(QPrinter &printer, QWidget *parent)> printDialog;
    // Shows a prepared document until the user closes it. Default: the modal, maximised preview.
    std::function<void(const PreparedReport &report, QWidget *parent)> preview;
};

// letra is the document letter the sale was stored with, idf the identifier the database gave
// the stored document.
PrintResult ImprimirDocumento(const QSqlDatabase &db, const QString &letra, int idf,
                              QWidget *parent, const PrintHooks &hooks = {});

struct ReportData;

// Prints the closing of a register on its ticket template, the way a ticket prints, from the
// data cierre::datosTicket gives ("frxCierre" and "frxEMPRESA").
PrintResult ImprimirCierre(const ReportData &cierre, QWidget *parent, const PrintHooks &hooks = {});

} // namespace reports
