#pragma once

#include "SalesCounter.h"
#include "SalesReport.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

namespace reports {

// Called now and then while rows are written with how many are done out of how many; returning
// false cancels the export.
using ExportProgress = std::function<bool(qint64 done, qint64 total)>;

// Hands the listing's rows to sink in order, a chunk at a time, until sink returns false.
using SalesFeed = std::function<void(const std::function<bool(const SalesRows &)> &sink)>;

// Writes the listing as an .xlsx workbook: the title, the subtitle and the column headings as
// the page shows them, one row per listed line with numbers as numbers (two decimals, three
// for quantities) and dates as dates, and the general total at the end. The file is written
// whole or not at all: a temporary file in the same folder takes the place of the old one only
// when it is complete. The rows come from feed, lineCount of them, else from the listing's
// lines. Returns an empty text, or a Spanish reason (nothing written).
QString exportSalesXlsx(const SalesListing &listing, const QString &path,
                        const ExportProgress &progress = {}, const SalesFeed &feed = {});

// Writes a counted listing as exportSalesXlsx does, on a worker thread with a connection of its
// own that reads all rows in one transaction: the window stays responsive, and the counter
// stores its sales meanwhile without waiting (the export lists the lines counted before).
// Destroying the job cancels it and returns at once; the worker then removes its temporary
// file and closes its connection.
class SalesExportJob : public BackgroundWork
{
public:
    // source: an open connection whose settings the worker's own connection copies. Once
    // finished, error() is empty or the reason nothing was written.
    SalesExportJob(const QSqlDatabase &source, const SalesListing &listing, const QString &path);

    // The rows written so far, out of how many.
    qint64 done() const;
    qint64 total() const;

private:
    struct State;
    explicit SalesExportJob(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

// The file name an export proposes: "ventas-AAAA-MM-DD.xlsx", with the report's day (the
// printing day for the selections that are not by date).
QString suggestedExportName(const SalesListing &listing);

} // namespace reports
