#pragma once

#include "ReportData.h"
#include "ReportTemplate.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QRectF>
#include <QStringList>

#include <functional>

class QPagedPaintDevice;
class QPainter;

// The banded report engine. Preparing lays a template out on pages with its data and turns
// every value into text; rendering paints prepared pages on any device (printer, PDF, image,
// preview) at the device's resolution.
namespace reports {

struct PreparedBand
{
    int band = 0;      // index into the layout's bands
    double top = 0;    // millimetres below the page's top margin
    QStringList texts; // one per object of the band; empty for objects without text
    QList<int> hidden; // objects of the band left out by their printIf
};

struct PreparedPage
{
    QList<PreparedBand> bands;
};

struct PreparedReport
{
    ReportTemplate layout;
    QList<PreparedPage> pages;
    // Pictures made by the program (a chart), by the name a picture object gives; any other
    // picture name is a file.
    QHash<QString, QImage> images;
    // What the pages are of, as the shop names it ("Factura A 00004711"): the preview proposes
    // it as the file name. Empty: the template's title.
    QString subject;
    // What the preview's title calls them when their form is another kind's (a credit note on
    // the invoice form: "Nota de Crédito C"). Empty: the template's title.
    QString title = {};
};

// Bands go in this order: report title at the top of the first page, page header at the top
// of every page, each master row with every detail row inside it (group headers and footers
// around runs of detail rows), the summaries after the last row, and the page footer at the
// bottom of every page. A band that does not fit above the page footer starts a new page. An
// object, or a summary, whose printIf does not hold is left out.
PreparedReport prepareReport(const ReportTemplate &layout, const ReportData &data,
                             const QLocale &locale = QLocale());

// A list template (one detail band of one height, no master band or groups) on pages: how many
// rows the first page and each later one take, and whether the summary still fits under a page
// of rows. It follows prepareReport's rule, so a listing's pages can be counted and laid out one
// at a time without laying out all rows.
struct ListPaging
{
    int firstRows = 1;
    int otherRows = 1;
    double firstTop = 0; // where the rows start on the first page and on the others
    double otherTop = 0;
    double rowHeight = 0;
    double summaryHeight = 0;
    double bottom = 0; // where the page footer starts

    bool summaryFits(int rows, bool firstPage) const;
};
ListPaging listPaging(const ReportTemplate &layout);

// One page of a list: data holds just its rows. The title goes on top when title is set, the
// summary after the rows when summary is set.
PreparedReport prepareListPage(const ReportTemplate &layout, const ReportData &data, bool title,
                               bool summary, const QLocale &locale = QLocale());

// Pages prepared when they are wanted, so a long report is never held whole: page(i) gives a
// report of page i alone. paper gives the name and the paper of every page.
struct PageSource
{
    ReportTemplate paper;
    int count = 0;
    std::function<PreparedReport(int page)> page;
    QString subject;    // as PreparedReport's
    QString title = {}; // as PreparedReport's
};
PageSource pagesOf(PreparedReport report);

// What the pages are of: their subject, else their template's title ("Ventas por fecha"). Print
// jobs, PDF titles and proposed file names say this.
QString subjectOf(const PageSource &pages);
QString subjectOf(const PreparedReport &report);
// What the preview's title calls the pages: their title, else their template's title.
QString titleOf(const PageSource &pages);

// Adds the pages of more after those of report, on the same paper, with more's bands and
// pictures; report then prints both as one.
void appendReport(PreparedReport &report, const PreparedReport &more);

// Paints one object in r (device coordinates) with its text already resolved; the designer
// draws its objects with it too.
void paintObject(QPainter &painter, const ReportObject &obj, const QRectF &r, const QString &text,
                 double pixelsPerMm);

// Paints one prepared page scaled to fit target (device coordinates), keeping proportions.
void renderPage(QPainter &painter, const PreparedReport &report, int page, const QRectF &target);

// Gives the device the report's paper and orientation, without margins (the layout has its own).
// False when the device refuses that paper. A printer wants applyPrinterLayout (ReportPreview.h).
bool applyPageLayout(QPagedPaintDevice &device, const ReportTemplate &layout);

// Paints every page on the device, whose page layout the caller has set. Returns an empty text,
// or a Spanish reason when the device cannot be painted on (an invalid or missing printer).
QString renderAll(const PreparedReport &report, QPagedPaintDevice &device);
QString renderAll(const PageSource &pages, QPagedPaintDevice &device);

// Writes the report as a PDF file; an empty text or a Spanish reason.
QString writePdf(const PreparedReport &report, const QString &path);
QString writePdf(const PageSource &pages, const QString &path);

} // namespace reports
