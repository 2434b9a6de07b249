/*
 * Prints what the register hands out, namely sale documents, closings and receipts, and opens the
 * cash drawer. Each path picks a template and then does one of three things: sends ESC/POS bytes
 * to the ticket printer, renders through a Qt printer after a print dialog, or opens a preview.
 * PrintHooks can replace the dialog and the preview. A failure comes back as a PrintResult whose
 * Spanish sentence ends by saying what stays stored, so the caller never takes a paper problem for
 * a lost sale.
 */
#include "DocumentPrinter.h"

#include "AccountReports.h"
#include "AppPaths.h"
#include "DbError.h"
#include "DocumentKinds.h"
#include "EscPosTicket.h"
#include "FiscalDocument.h"
#include "RawPrinter.h"
#include "ReportEngine.h"
#include "ReportPreview.h"
#include "SaleDocument.h"
#include "Templates.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace reports {

namespace {

const QString kSaleKept = QStringLiteral("La venta quedó guardada.");
const QString kClosingKept = QStringLiteral("El cierre quedó guardado.");
const QString kClosingTemplate = QStringLiteral("frxCierre");
const QString kReceiptKept = QStringLiteral("El pago quedó registrado.");

// kept: what stays stored whatever happens to the paper.
PrintResult failed(const QString &text, const QString &kept = kSaleKept)
{
    // Example: "No hay ninguna impresora instalada: el ticket no se imprimió." followed by " La
    // venta quedó guardada."
    return {PrintOutcome::Failed, text + QLatin1Char(' ') + kept};
}

bool standardPrintDialog(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Imprimir ticket"));
    return dialog.exec() == QDialog::Accepted;
}

PrintResult printTicket(const PreparedReport &report, QWidget *parent, const PrintHooks &hooks,
                        const QString &kept = kSaleKept)
{
    const auto failed = [&](const QString &text) { return reports::failed(text, kept); };
    // With no default printer the dialog is never shown.
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    if (defaultName.isEmpty())
        return failed(QStringLiteral("No hay ninguna impresora instalada: el ticket no se "
                                     "imprimió."));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(defaultName);
    printer.setDocName(subjectOf(report));
    printer.setCopyCount(1);
    printer.setPrintRange(QPrinter::AllPages);
    applyPrinterLayout(printer, report.layout);

    // A hook replaces QPrintDialog; a dialog that is not accepted returns Cancelled with no
    // message.
    const auto &dialog = hooks.printDialog ? hooks.printDialog : standardPrintDialog;
    if (!dialog(printer, parent))
        return {PrintOutcome::Cancelled, {}};
    // Only a native printer has a queue to ask about; output to a file skips these checks.
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        // A queue removed meanwhile is never a reason to print elsewhere; a stopped one would
        // keep the ticket until someone restarts it, long after the customer left.
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
        if (info.isNull())
            return failed(QStringLiteral("La impresora «%1» no existe: el ticket no se imprimió.")
                              .arg(printer.printerName()));
        if (info.state() == QPrinter::Error || info.state() == QPrinter::Aborted)
            return failed(QStringLiteral("La impresora «%1» está detenida o tiene un error: el "
                                         "ticket no se imprimió.")
                              .arg(printer.printerName()));
    }
    if (!printer.isValid())
        return failed(QStringLiteral("La impresora «%1» no es válida: el ticket no se imprimió.")
                          .arg(printer.printerName()));
    // renderAll returns empty text on success, otherwise the reason, which is appended after the
    // printer's name.
    const QString error = renderAll(report, printer);
    if (!error.isEmpty())
        return failed(QStringLiteral("El ticket no se imprimió en «%1». %2")
                          .arg(printer.printerName(), error));
    return {PrintOutcome::Printed, {}};
}

PrintResult printEscPos(const ReportTemplate &layout, const ReportData &data,
                        const TicketPrinterSettings &settings, const QString &kept = kSaleKept)
{
    const QImage logo(AppPaths::logoFile()); // none when the file is missing
    // Layout, data, settings and logo become the raw bytes, and the template's title names the
    // job.
    const QString error = sendRaw(settings.destino, escpos::ticket(layout, data, settings, logo),
                                  templateTitle(layout.name));
    if (!error.isEmpty())
        return failed(error + QStringLiteral(" El ticket no se imprimió."), kept);
    return {PrintOutcome::Printed, {}};
}

// "Factura A 00004711": the number zero-padded as printed documents show it, so files sort; an
// authorised document as the authority names it ("Factura B 00001-00000123").
QString documentSubject(const DocumentKindRow &kind, const ReportData &data)
{
    const DataSet *document = data.find(kDocumentSet);
    const FieldValue authorised = document
                                      ? document->constants.value(QStringLiteral("COMPROBANTE"))
                                      : FieldValue{};
    if (const QString *name = std::get_if<QString>(&authorised))
        return *name;
    const FieldValue value = document ? document->constants.value(QStringLiteral("NUMERO"))
                                      : FieldValue{};
    const qint64 *number = std::get_if<qint64>(&value);
    const QString title = templateTitle(kind.templateName);
    // Example: NUMERO 4711 with title "Factura A" gives "Factura A 00004711", and a number wider
    // than 8 digits prints whole. A text COMPROBANTE wins over NUMERO, and with neither the title
    // stands alone.
    return number ? title + QStringLiteral(" %1").arg(*number, 8, 10, QChar(u'0')) : title;
}

// A paper the register hands over on the spot, printed the way a ticket prints.
PrintResult printLikeTicket(const QString &templateName, const ReportData &data, QWidget *parent,
                            const PrintHooks &hooks, const TicketPrinterSettings &ticketPrinter,
                            const QString &kept)
{
    QString error;
    const auto layout = builtInTemplate(templateName, &error);
    if (!layout)
        return failed(error, kept);
    // Settings for an ESC/POS printer take the raw path; otherwise the ticket goes through the Qt
    // dialog.
    if (ticketPrinter.escPos())
        return printEscPos(*layout, data, ticketPrinter, kept);
    return printTicket(prepareReport(*layout, data), parent, hooks, kept);
}

} // namespace

PrintResult ImprimirDocumento(const QSqlDatabase &db, const QString &letra, int idf,
                              QWidget *parent, const PrintHooks &hooks,
                              const TicketPrinterSettings &ticketPrinter)
{
    // The letter column is CHAR(2): a stored "C" comes back as "C ".
    const DocumentKindRow *kind = documentKindTable::find(letra.trimmed());
    // An unknown letter is not an error: it gives NothingToPrint with no message.
    if (!kind)
        return {PrintOutcome::NothingToPrint, {}};

    ReportData data;
    try {
        data = loadSaleDocument(db, kind->stored, idf);
    } catch (const DbError &e) {
        return failed(QStringLiteral("No se pudo leer el documento para imprimirlo. ")
                      + e.fullText());
    }
    QString templateName = kind->templateName;
    Destination destination = kind->destination;
    if (destination == Destination::None) {
        // Credit and debit notes print only once authorised, on the invoice form of their class.
        templateName = authorisedNoteTemplate(*data.find(kDocumentSet));
        // A note not yet authorised gets an empty name and prints nothing; an authorised one goes
        // to the preview.
        if (templateName.isEmpty())
            return {PrintOutcome::NothingToPrint, {}};
        destination = Destination::Preview;
    }
    QString error;
    const auto layout = documentTemplate(templateName, &error);
    if (!layout)
        return failed(error);
    // Only a printer destination can go to an ESC/POS printer; a preview always renders through
    // Qt.
    if (destination == Destination::Printer && ticketPrinter.escPos())
        return printEscPos(*layout, data, ticketPrinter);
    PreparedReport report = prepareReport(*layout, data);
    report.subject = documentSubject(*kind, data);
    // This tests kind->destination, not the local copy set to Preview above, so only notes take
    // the authorised kind as their title.
    if (kind->destination == Destination::None)
        report.title = authorisedKind(*data.find(kDocumentSet));
    if (destination == Destination::Printer)
        return printTicket(report, parent, hooks);
    (hooks.preview ? hooks.preview : showPreview)(report, parent);
    return {PrintOutcome::Previewed, {}};
}

PrintResult ImprimirCierre(const ReportData &cierre, QWidget *parent, const PrintHooks &hooks,
                           const TicketPrinterSettings &ticketPrinter)
{
    // A closing prints like a ticket, and its failures say the closing stayed stored.
    return printLikeTicket(kClosingTemplate, cierre, parent, hooks, ticketPrinter, kClosingKept);
}

PrintResult ImprimirRecibo(const ReportData &recibo, QWidget *parent, const PrintHooks &hooks,
                           const TicketPrinterSettings &ticketPrinter)
{
    return printLikeTicket(kReceiptTemplate, recibo, parent, hooks, ticketPrinter, kReceiptKept);
}

QString AbrirCajon(const TicketPrinterSettings &ticketPrinter)
{
    // Without a drawer, the sentence points to where the drawer is set and nothing is sent.
    if (!ticketPrinter.abreCajon())
        return QStringLiteral("La impresora de tickets no tiene un cajón de dinero (Opciones "
                              "Generales).");
    const QString error = sendRaw(ticketPrinter.destino, escpos::drawerPulse(),
                                  QStringLiteral("Cajón"));
    // Success is the empty text; a failure gets the added sentence that the drawer stayed shut.
    return error.isEmpty() ? error : error + QStringLiteral(" El cajón no se abrió.");
}

} // namespace reports
