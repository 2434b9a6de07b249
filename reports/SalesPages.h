#pragma once

#include "ReportEngine.h"
#include "SalesReport.h"

#include <QImage>

#include <functional>
#include <memory>
#include <optional>

namespace reports {

// The pages of a sales listing, each laid out when it is wanted from the few rows it shows, so
// a listing of a year is never laid out or held whole. The date report's summary page, small,
// is laid out at once and follows the listing's last page.
class SalesPages
{
public:
    // Gives rows [first, first + count) of the listing.
    using RowReader = std::function<SalesRows(qint64 first, qint64 count)>;

    // Null with a Spanish reason when a template is missing.
    static std::optional<SalesPages> make(const SalesListing &listing, RowReader rows,
                                          const QImage &chart, QString *error);

    int count() const;
    const ReportTemplate &layout() const { return m_layout; }
    // A report holding page index alone.
    PreparedReport page(int index) const;
    // All pages in one report.
    PreparedReport all() const;

private:
    SalesPages() = default;
    int listPages() const;

    std::shared_ptr<const SalesListing> m_listing; // without its rows
    RowReader m_rows;
    ReportTemplate m_layout;
    ListPaging m_paging;
    int m_rowPages = 1;        // the pages with rows
    bool m_summaryFits = true; // the total goes under the last rows, else on a page of its own
    std::shared_ptr<const PreparedReport> m_summary; // null without a summary page
};

// The blocks of a listing if they were counted already elsewhere, else nothing.
using BlocksAtHand = std::function<std::optional<QList<SalesBlock>>()>;

// The pages of an opened listing, read from the database as they are shown. A listing counted
// without its blocks gets them when a page far from both ends is first shown: from atHand when
// it has them, else counted then.
std::optional<PageSource> salesPageSource(const SalesReport &report, const SalesListing &listing,
                                          const QImage &chart, QString *error,
                                          BlocksAtHand atHand = {});

// The first pages of a listing not counted yet, from its leading rows: those they fill, at
// least one, without the total.
std::optional<PageSource> leadingPageSource(const SalesListing &listing, SalesRows rows,
                                            QString *error);

} // namespace reports
