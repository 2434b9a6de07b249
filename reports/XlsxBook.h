#pragma once

#include "ReportData.h"

#include <QByteArray>
#include <QString>

#include <xlsxwriter.h>

#include <functional>

// What the .xlsx exports share: the cell formats, a value written in its natural form, and a
// workbook written whole or not at all.
namespace reports::xlsx {

lxw_datetime toLxw(const QDate &d);

struct Formats
{
    lxw_format *bold;
    lxw_format *title;
    lxw_format *heading;
    lxw_format *money;
    lxw_format *quantity;
    lxw_format *date;
    lxw_format *total;
};

Formats makeFormats(lxw_workbook *book);

// Writes one value in the cell's natural form (numbers as numbers, dates as dates); null leaves
// the cell empty.
void writeValue(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const FieldValue &value,
                const Formats &f);
void writeText(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QString &text,
               lxw_format *format = nullptr);

// Closes the workbook, writing it out; an empty text, or a Spanish reason.
QString closeBook(lxw_workbook *book);

// Writes the workbook at path whole: writeBook fills a temporary file in the same folder (its
// name given), which takes the place of the old file only when complete and on the disk.
// Returns an empty text, or a Spanish reason (nothing written): writeBook's own, or the file's.
QString writeWhole(const QString &path,
                   const std::function<QString(const QByteArray &file)> &writeBook);

} // namespace reports::xlsx
