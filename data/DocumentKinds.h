#pragma once

#include <QList>
#include <QString>

// The one table of sale document kinds, by the letter stored in DOCUMENTOS.LETRA (a CHAR(2)
// column: read values trimmed before looking them up). Letters are matched exactly.
enum class Destination {
    Printer, // the ticket goes straight to the printer
    Preview, // A4 documents open in the report preview
    None,    // credit and debit notes are stored but not printed
};

struct DocumentKindRow
{
    QString letter;
    QString caption;      // the button of the new-document dialog
    QString statusText;   // the main window's status field while this kind is open
    QString templateName; // built-in report template; empty when nothing is printed
    Destination destination;
    QString buttonName;   // the object name of that button
};

namespace documentKindTable {

// Every kind, in the order the new-document dialog offers them.
const QList<DocumentKindRow> &rows();
// The row of exactly that letter, or nullptr.
const DocumentKindRow *find(const QString &letter);
// The letters, in table order.
QStringList letters();
// The letter of a sale before a document is chosen: a ticket.
QString defaultLetter();

} // namespace documentKindTable
