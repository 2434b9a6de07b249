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

// What a document of a kind does, each +1 as a sale does, -1 the other way round, 0 nothing:
// takings: its total (and how it was paid) to the day's takings and the till's cash;
// stockOut: its lines' quantities out of the stock.
struct KindEffect
{
    int takings;
    int stockOut;

    bool operator==(const KindEffect &) const = default;
};

// Which shops issue a kind: invoices A and B itemise VAT, so only a shop that charges it issues
// them; an invoice C only a shop that does not (Monotributo, Exento).
enum class IssuedBy { AnyShop, VatCharging, NotVatCharging };

struct DocumentKindRow
{
    QString letter;       // the kind's key: what the open sale, its journal and the printing carry
    QString caption;      // the button of the new-document dialog
    QString statusText;   // the main window's status field while this kind is open
    QString templateName; // built-in report template; empty when nothing is printed
    Destination destination;
    QString buttonName; // the object name of that button
    KindEffect effect;  // documents are stored with the same signs; this is what they mean
    // DOCUMENTOS.LETRA: the letter itself, but an invoice C on the A4 form is stored as "C", the
    // letter the authority knows it by, as the ticket of a shop that charges no VAT is: the form
    // is the kind's, the document the same.
    QString stored;
    IssuedBy issuedBy;
};

namespace documentKindTable {

// Every kind, in the order the new-document dialog offers them.
const QList<DocumentKindRow> &rows();
// The row of exactly that letter (the kind's key), or nullptr.
const DocumentKindRow *find(const QString &letter);
// The kinds a shop offers: vatCharging tells whether it charges VAT (a shop whose condition is
// not known yet is taken as one that does).
QList<DocumentKindRow> issuedBy(bool vatCharging);
// The letter stored in DOCUMENTOS.LETRA for a kind's key; an unknown key stands for itself.
QString storedLetter(const QString &letter);
// The kind's name for a sentence: its caption without the access key ("Presupuesto"); an
// unknown letter stands for itself.
QString captionOf(const QString &letter);
// The letters stored in DOCUMENTOS.LETRA, each once, in table order.
QStringList letters();
// The letter of a sale before a document is chosen: a ticket.
QString defaultLetter();
// Whether the kind is a credit or debit note, which corrects an invoice named with it.
bool isNote(const QString &letter);
// The effect of the kind of that letter (a key, or a stored letter: every stored letter is also
// the key of a kind with the same effect); a letter the table does not know counts as a sale, as
// every document did before kinds had a meaning.
KindEffect effectOf(const QString &letter);
// The same effect in SQL, for documents read from the database: a CASE over the letter column
// (for example "D.LETRA") giving the sign of one side of the effect, built from the table.
QString takingsSignSql(const QString &letterColumn);
QString stockOutSignSql(const QString &letterColumn);

} // namespace documentKindTable
