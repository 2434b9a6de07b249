/*
 * Lays out a sales listing one page at a time. SalesPages::make works out from the template's
 * paging how many pages the rows take, and page(index) asks a RowReader for just that page's rows.
 * sourceOf puts the pages behind a shared pointer so every copy of the PageSource's callback uses
 * one object. salesPageSource reads rows from the database through a cached window that reads
 * ahead and fetches blocks when a read needs them, while leadingPageSource pages rows already in
 * memory.
 */
#include "SalesPages.h"

#include "ShopLocale.h"
#include "Templates.h"

namespace reports {

namespace {

// "Ventas por fecha 14/03/2026", "Ventas por vendedor ADM 01/03/2026 al 14/03/2026".
QString subjectOf(const SalesListing &listing)
{
    const SalesRequest &r = listing.request;
    QString subject = templateTitle(salesTemplateName(r.selection));
    if (r.selection != SalesSelection::Date)
        subject += u' ' + r.text.trimmed();
    else if (!r.period)
        subject += u' ' + shoplocale::date(r.date);
    if (r.period)
        subject +=
            QStringLiteral(" %1 al %2").arg(shoplocale::date(r.from), shoplocale::date(r.to));
    return subject;
}

std::optional<PageSource> sourceOf(std::optional<SalesPages> pages, const SalesListing &listing)
{
    if (!pages)
        return std::nullopt;
    // Moved into a shared constant so the page callback, copied along with the source, keeps it
    // alive.
    auto shared = std::make_shared<const SalesPages>(std::move(*pages));
    return PageSource{shared->layout(), shared->count(),
                      [shared](int page) { return shared->page(page); }, subjectOf(listing)};
}

} // namespace

std::optional<SalesPages> SalesPages::make(const SalesListing &listing, RowReader rows,
                                           const QImage &chart, QString *error)
{
    const auto layout = builtInTemplate(salesTemplateName(listing.request.selection), error);
    if (!layout)
        return std::nullopt;
    SalesPages p;
    SalesListing header = listing;
    // Only the header is kept; rows come through m_rows alone.
    header.lines.rows.clear();
    p.m_listing = std::make_shared<const SalesListing>(std::move(header));
    p.m_rows = std::move(rows);
    p.m_layout = *layout;
    p.m_paging = listPaging(p.m_layout);
    const qint64 n = listing.lineCount;
    const ListPaging &g = p.m_paging;
    // Needs otherRows above zero. With firstRows 40, otherRows 50 and 145 lines: more is 105,
    // giving 1 + 3 = 4 row pages, and the last holds 105 - 2 × 50 = 5 lines; 40 lines or fewer,
    // even none, give one page.
    qint64 lastRows = n;
    if (n > g.firstRows) {
        const qint64 more = n - g.firstRows;
        p.m_rowPages = int(1 + (more + g.otherRows - 1) / g.otherRows);
        lastRows = more - qint64(p.m_rowPages - 2) * g.otherRows;
    }
    // Whether the total band fits depends on how many lines the last page holds and whether it is
    // also the first.
    p.m_summaryFits = g.summaryFits(int(lastRows), p.m_rowPages == 1);
    // With the same paging and 120 leading rows this gives 1 + 80 / 50 = 2 pages, rows 0 to 89;
    // the 30 rows after them wait for the count.
    if (!listing.counted) {
        // Until the count comes only the pages full of the rows at hand are known, and the
        // total is not: no summary band yet.
        p.m_rowPages = n < g.firstRows ? 1 : int(1 + (n - g.firstRows) / g.otherRows);
        p.m_summaryFits = true;
        return p;
    }
    if (listing.summary) {
        const auto summary = builtInTemplate(QStringLiteral("frxResumenDia"), error);
        if (!summary)
            return std::nullopt;
        PreparedReport page = prepareReport(*summary, summaryReportData(listing));
        // The chart is added under the image name grafico only when one was drawn.
        if (!chart.isNull())
            page.images.insert(QStringLiteral("grafico"), chart);
        p.m_summary = std::make_shared<const PreparedReport>(std::move(page));
    }
    return p;
}

int SalesPages::listPages() const
{
    return m_rowPages + (m_summaryFits ? 0 : 1);
}

int SalesPages::count() const
{
    return listPages() + (m_summary ? int(m_summary->pages.size()) : 0);
}

PreparedReport SalesPages::page(int index) const
{
    // Indexes past the list pages go to the summary pages; with no summary they get the list
    // layout and no pages.
    if (index >= listPages()) {
        if (!m_summary)
            return PreparedReport{m_layout, {}, {}, {}};
        return PreparedReport{m_summary->layout,
                              {m_summary->pages.value(index - listPages())},
                              m_summary->images,
                              {}};
    }
    // A copy of the header's lines keeps the columns and constants; only row pages get rows, so a
    // page of its own for the total has none.
    DataSet lines = m_listing->lines;
    if (index < m_rowPages) {
        // With the paging above, page 2 starts at 40 + 50 = 90; page 3 of 145 lines starts at 140
        // and gets min(50, 5) = 5 rows.
        const qint64 first = index == 0
                                 ? 0
                                 : m_paging.firstRows + qint64(index - 1) * m_paging.otherRows;
        const qint64 room = index == 0 ? m_paging.firstRows : m_paging.otherRows;
        lines.rows = m_rows(first, qMin(room, m_listing->lineCount - first));
    }
    // The total band goes only on the last list page, and only once counted.
    const bool summary = m_listing->counted && index == listPages() - 1;
    return prepareListPage(m_layout, ReportData{{lines, m_listing->company}}, index == 0, summary);
}

PreparedReport SalesPages::all() const
{
    PreparedReport report = page(0);
    for (int i = 1; i < listPages(); ++i)
        report.pages += page(i).pages;
    if (m_summary)
        appendReport(report, *m_summary);
    return report;
}

std::optional<PageSource> salesPageSource(const SalesReport &report, const SalesListing &listing,
                                          const QImage &chart, QString *error, BlocksAtHand atHand)
{
    // Shared with the reader, which fills in its blocks when first needed, so every copy of the
    // reader sees them.
    auto header = std::make_shared<SalesListing>(listing);
    header->lines.rows.clear();
    // A read takes whole blocks of documents anyway, so it keeps the rows of the next pages
    // too: paging forward, printing or writing a PDF reads each block about once.
    static constexpr qint64 kReadAhead = 600;
    struct Window
    {
        qint64 first = 0;
        SalesRows rows;
    };
    auto window = std::make_shared<Window>();
    auto read = [report, header, window, atHand](qint64 first, qint64 count) {
        // A read outside the window replaces it: with rows 0 to 599 held, a request for 600 to 649
        // reads 600 rows starting at 600.
        if (first < window->first || first + count > window->first + window->rows.size()) {
            const qint64 wanted = qMax(count, kReadAhead);
            // Blocks are fetched at most once, and only when withoutBlocks says this range cannot
            // be read without them; atHand is tried before counting them.
            if (header->blocks.isEmpty() && !SalesReport::withoutBlocks(*header, first, wanted)) {
                const auto known = atHand ? atHand() : std::nullopt;
                header->blocks = known ? *known : report.blocks(*header);
            }
            window->first = first;
            window->rows = report.rows(*header, first, wanted);
        }
        // Near the end the window may hold fewer rows than asked, and mid then returns what there
        // is.
        return window->rows.mid(first - window->first, count);
    };
    return sourceOf(SalesPages::make(*header, read, chart, error), listing);
}

std::optional<PageSource> leadingPageSource(const SalesListing &listing, SalesRows rows,
                                            QString *error)
{
    auto header = std::make_shared<SalesListing>(listing);
    header->lines.rows.clear();
    // lineCount becomes the number of rows at hand, so the pages are laid out from them alone.
    header->lineCount = rows.size();
    auto read = [rows = std::move(rows)](qint64 first, qint64 count) {
        return rows.mid(first, count);
    };
    return sourceOf(SalesPages::make(*header, read, QImage(), error), listing);
}

} // namespace reports
