#pragma once

#include "TicketPrinterSettings.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// Printing a stored sale document on the template of its letter: the ticket goes to the default
// printer through the print dialog (or, when the ticket printer is set to ESC/POS, straight to
// that printer as its own commands), invoices, quotations and delivery notes open in the preview,
// credit and debit notes print nothing until the tax authority has authorised them, and then
// print on the invoice form of their class. Printing never changes the stored sale: whatever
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
                              QWidget *parent, const PrintHooks &hooks = {},
                              const TicketPrinterSettings &ticketPrinter = {});

// Opens the cash drawer hanging on the ESC/POS ticket printer. Returns an empty text, or a
// Spanish reason (also when the options name no such printer or drawer).
QString AbrirCajon(const TicketPrinterSettings &ticketPrinter);

struct ReportData;

// Prints the closing of a register on its ticket template, the way a ticket prints, from the
// data cierre::datosTicket gives ("frxCierre" and "frxEMPRESA"), on the ticket printer the
// options name.
PrintResult ImprimirCierre(const ReportData &cierre, QWidget *parent, const PrintHooks &hooks = {},
                           const TicketPrinterSettings &ticketPrinter = {});

// Prints a receipt of a payment received on a customer's account the same way, from the data
// loadReceipt gives ("frxRecibo" and "frxEMPRESA").
PrintResult ImprimirRecibo(const ReportData &recibo, QWidget *parent, const PrintHooks &hooks = {},
                           const TicketPrinterSettings &ticketPrinter = {});

} // namespace reports
