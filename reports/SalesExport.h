#pragma once

#include "SalesReport.h"

#include <QString>

#include <functional>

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

// The file name an export proposes: "ventas-AAAA-MM-DD.xlsx", with the report's day (the
// printing day for the selections that are not by date).
QString suggestedExportName(const SalesListing &listing);

} // namespace reports
