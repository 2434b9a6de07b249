#pragma once

#include "Decimal.h"
#include "ReportData.h"
#include "ReportEngine.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// The daily sales report without any window: the four selections of sold lines, their rows and
// general total, the day summary and the figures of the day's chart. Every read is one short
// transaction; database failures throw DbError.
namespace reports {

enum class SalesSelection { Date, Operator, Category, Letter };

struct SalesRequest
{
    SalesSelection selection = SalesSelection::Date;
    QDate date;   // the day of the date selection
    QString text; // the operator, category or letter as typed
    // When set, all four selections cover only these days; the date selection covers all of them.
    bool period = false;
    QDate from;
    QDate to;
};

// The columns of a listing's dataset, in this order.
enum SalesColumn {
    ColNumero,      // document number, whole number
    ColFecha,       // document date
    ColHora,        // document time, "HH:mm"
    ColLetra,       // document letter
    ColCodigo,      // article code; null for a line without article
    ColDescripcion, // the article's description, else the line's own
    ColCantidad,    // Quantity
    ColPrecio,      // Money
    ColSubtotal,    // Money: the line's own amount, with the sign its document gives the takings
    ColIva,         // Rate
    ColOperador,    // operator name; null when the operator was deleted
    ColCliente,     // customer surname; null when the customer was deleted
    ColRubro,       // the name of the line's category (DETALLE_DOC.IDRUB)
    ColArticulo,    // article identifier, 0 for a manual line
    ColumnCount
};

// What a listing prints, per selection: the headings and the columns under them.
struct SalesHeading
{
    QString heading;
    SalesColumn column;
};
QList<SalesHeading> salesHeadings(SalesSelection selection);
// The built-in template of a selection.
QString salesTemplateName(SalesSelection selection);

struct Amount
{
    QString name;
    qint64 count = 0;
    Money amount;
};

struct VatAmount
{
    Rate rate;
    Money amount; // what the lines at this rate sold, VAT included
    Money net;
    Money vat; // the VAT those amounts contain, rounded line by line
};

// The closing page of the date report.
struct DaySummary
{
    qint64 documents = 0;
    qint64 firstNumber = 0; // 0 when there is no document
    qint64 lastNumber = 0;
    // The takings: every amount below with the sign its document's kind gives it (a credit note
    // negative, a quotation or delivery note 0); counts are of every document.
    Money documentsTotal;     // the documents' totals
    QList<Amount> byLetter;   // documents and their totals, by letter
    QList<Amount> byOperator; // documents and their totals, by operator
    QList<VatAmount> byRate;  // lines of documents that itemise VAT, by VAT rate
    Amount withoutVat;        // lines of class C documents, which carry no VAT
    Amount manual;            // manual lines (article 0): how many, what they sold
    QList<Money> byHour;      // 24 amounts: the lines' amounts by the hour of their document
    QList<Amount> byCategory; // the lines' amounts by category, largest first
    // The documents' payments by payment method in the methods' order (how many payments, their
    // sum; the cash as tendered), and the change given back: together the documents' total.
    QList<Amount> byMethod;
    Amount change; // documents that gave change, the change as a negative amount
    // The payments received on customers' accounts on those days, by method: money taken that no
    // document of the days holds.
    QList<Amount> receipts;
    // Documents of every register still without the tax authority's CAE, as the report is made.
    int pendingCae = 0;
};

using SalesRows = QList<QList<FieldValue>>;

// The listed lines of the documents numbered block * kSalesBlock to block * kSalesBlock +
// kSalesBlock - 1: the listing is read a block or a few at a time, in number order.
inline constexpr qint64 kSalesBlock = 256;
struct SalesBlock
{
    qint64 block = 0;
    qint64 lines = 0;
};

// A listing's count and sums, which may be read apart from its rows and on another connection.
struct SalesCount
{
    QList<SalesBlock> blocks; // in number order; blocks without lines left out; may be empty
    qint64 lineCount = 0;
    Money total;
    qint64 lastLine = 0;
    qint64 firstNumber = 0; // the listed documents' lowest and highest numbers
    qint64 lastNumber = 0;
};

struct SalesListing
{
    SalesRequest request;
    QString subtitle;     // the line under the title: the selection and what was chosen
    QDate printed;        // the printing date of the title
    DataSet lines;        // one row per stored line, SalesColumn order; empty when only opened
    DataSet company;      // the shop's first row; a row of nulls when there is none
    Money total;          // the sum of the listed lines' amounts
    qint64 lineCount = 0; // the listed lines
    // Where they are, in number order; blocks without lines left out. Empty until asked for:
    // the pages near either end are found without them.
    QList<SalesBlock> blocks;
    qint64 lastLine = 0;    // the newest line counted: lines stored after it are not listed
    qint64 firstNumber = 0; // the listed documents' lowest and highest numbers
    qint64 lastNumber = 0;
    QVariant key; // the selection's value as bound: a date, name, category id, letter
    // False while the count is still to come: blocks, lineCount and total are then empty, and
    // no line is left out by lastLine.
    bool counted = true;
    std::optional<DaySummary> summary; // date selection only
};

// When open() counts the listing: at once, or later by countSales() and setCount().
enum class SalesCounting { Now, Later };

// Counts and sums an opened listing's lines on db, in one short transaction, without its blocks:
// a plain count and sum, where grouping by blocks would sort every line.
SalesCount countSales(const QSqlDatabase &db, const SalesListing &listing);
// The blocks of a counted listing, in number order, in one short transaction.
QList<SalesBlock> countBlocks(const QSqlDatabase &db, const SalesListing &listing);
// Gives an opened listing its count and general total.
void setCount(SalesListing &listing, const SalesCount &count);

class SalesReport
{
public:
    explicit SalesReport(QSqlDatabase db);
    const QSqlDatabase &database() const { return m_db; }

    // The names the boxes offer: every user and every category once, in the tables' order.
    QStringList operatorNames() const;
    QStringList categoryNames() const;
    // The document letters the letter box offers.
    static QStringList letters();

    // Opens the listing: its headings, count, total, blocks and summary from the database's
    // sums, without its rows. Null with a Spanish reason in *problem when the request names
    // nothing that exists (an unknown operator, category or letter, an empty period).
    std::optional<SalesListing> open(const SalesRequest &request, QString *problem,
                                     const QDate &today = QDate::currentDate(),
                                     SalesCounting counting = SalesCounting::Now) const;
    // Opens the listing and reads all its rows into lines.
    std::optional<SalesListing> load(const SalesRequest &request, QString *problem,
                                     const QDate &today = QDate::currentDate()) const;

    // Rows [first, first + count) of an opened listing, each read of a few blocks one short
    // transaction. Without the listing's blocks, rows near either end are read from that end,
    // and for others the blocks are counted first.
    SalesRows rows(const SalesListing &listing, qint64 first, qint64 count) const;
    // Whether rows [first, first + count) of a counted listing are read without its blocks.
    static bool withoutBlocks(const SalesListing &listing, qint64 first, qint64 count);
    QList<SalesBlock> blocks(const SalesListing &listing) const;
    // At least count rows from the start of a listing not counted yet (fewer when it has
    // fewer), read a few blocks at a time from its first document on.
    SalesRows leadingRows(const SalesListing &listing, qint64 count) const;
    // Hands all rows of a counted listing to sink in order, a few thousand at a time, until it
    // returns false: one statement prepared once and one transaction for all of them.
    void forEachChunk(const SalesListing &listing,
                      const std::function<bool(const SalesRows &)> &sink) const;

private:
    SalesRows readBlocks(const SalesListing &listing, qint64 from, qint64 to) const;
    // At least count rows from the first or the last of a counted listing (fewer when it has
    // fewer), in one transaction.
    SalesRows endRows(const SalesListing &listing, qint64 count, bool last) const;

    QSqlDatabase m_db;
};

// The datasets the sales templates read: the listing's lines under the template's name, and the
// shop as "frxEMPRESA". The summary page reads "frxResumen".
ReportData salesReportData(const SalesListing &listing);
ReportData summaryReportData(const SalesListing &listing);

// The pages of a listing read whole (load) on its selection's template; the date report is followed by the summary
// page with the chart (may be null). Null with a Spanish reason when a template is missing.
std::optional<PreparedReport> prepareSalesReport(const SalesListing &listing, const QImage &chart,
                                                 QString *error);

} // namespace reports
