#include "SalesExport.h"

#include "DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace reports {

namespace {

lxw_datetime toLxw(const QDate &d)
{
    return lxw_datetime{d.year(), d.month(), d.day(), 0, 0, 0};
}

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

Formats makeFormats(lxw_workbook *book)
{
    Formats f{};
    f.bold = workbook_add_format(book);
    format_set_bold(f.bold);
    f.title = workbook_add_format(book);
    format_set_bold(f.title);
    format_set_font_size(f.title, 16);
    f.heading = workbook_add_format(book);
    format_set_bold(f.heading);
    format_set_bg_color(f.heading, 0xDADADA);
    format_set_border(f.heading, LXW_BORDER_THIN);
    f.money = workbook_add_format(book);
    format_set_num_format(f.money, "0.00");
    f.quantity = workbook_add_format(book);
    format_set_num_format(f.quantity, "0.000");
    f.date = workbook_add_format(book);
    format_set_num_format(f.date, "dd/mm/yyyy");
    f.total = workbook_add_format(book);
    format_set_bold(f.total);
    format_set_num_format(f.total, "0.00");
    return f;
}

// Writes one value in the cell's natural form; null leaves the cell empty.
void writeValue(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const FieldValue &value,
                const Formats &f)
{
    if (const auto *m = std::get_if<Money>(&value))
        worksheet_write_number(sheet, row, col, m->toDouble(), f.money);
    else if (const auto *q = std::get_if<Quantity>(&value))
        worksheet_write_number(sheet, row, col, q->toDouble(), f.quantity);
    else if (const auto *r = std::get_if<Rate>(&value))
        worksheet_write_number(sheet, row, col, r->toDouble(), f.money);
    else if (const auto *n = std::get_if<qint64>(&value))
        worksheet_write_number(sheet, row, col, double(*n), nullptr);
    else if (const auto *d = std::get_if<QDate>(&value)) {
        lxw_datetime dt = toLxw(*d);
        worksheet_write_datetime(sheet, row, col, &dt, f.date);
    } else if (const auto *s = std::get_if<QString>(&value))
        worksheet_write_string(sheet, row, col, s->toUtf8().constData(), nullptr);
}

QString writeBook(const SalesListing &listing, const QByteArray &file,
                  const ExportProgress &progress, const SalesFeed &feed)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go out as they are written
    options.use_zip64 = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(file.constData(), &options);
    if (!book)
        return QStringLiteral("No se pudo crear la planilla.");
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Ventas");
    const Formats f = makeFormats(book);
    const QList<SalesHeading> headings = salesHeadings(listing.request.selection);
    const lxw_col_t last = lxw_col_t(headings.size() - 1);

    const FieldValue shop = listing.company.value(0, QStringLiteral("NOMBRE"));
    writeValue(sheet, 0, 0, shop, f);
    worksheet_write_string(sheet, 0, 2, "VENTAS", f.title);
    lxw_datetime printed = toLxw(listing.printed);
    worksheet_write_datetime(sheet, 0, last, &printed, f.date);
    worksheet_write_string(sheet, 1, 0, listing.subtitle.toUtf8().constData(), f.bold);
    for (lxw_col_t c = 0; c <= last; ++c) {
        worksheet_write_string(sheet, 3, c, headings[c].heading.toUtf8().constData(), f.heading);
        const bool wide = headings[c].column == ColDescripcion;
        worksheet_set_column(sheet, c, c, wide ? 40 : 14, nullptr);
    }

    const qint64 total = feed ? listing.lineCount : listing.lines.rows.size();
    lxw_row_t row = 4;
    qint64 done = 0;
    bool cancelled = false;
    auto write = [&](const SalesRows &rows) {
        for (const QList<FieldValue> &line : rows) {
            for (lxw_col_t c = 0; c <= last; ++c)
                writeValue(sheet, row, c, line[headings[c].column], f);
            ++row;
            if (progress && done % 2000 == 0 && !progress(done, total)) {
                cancelled = true;
                return false;
            }
            ++done;
        }
        return true;
    };
    try {
        if (feed)
            feed(write);
        else
            write(listing.lines.rows);
    } catch (const DbError &e) {
        workbook_close(book);
        return QStringLiteral("No se pudo leer el informe.\n%1").arg(e.fullText());
    }
    if (cancelled) {
        workbook_close(book);
        return QStringLiteral("Exportación cancelada.");
    }
    lxw_col_t amountCol = 0;
    for (lxw_col_t c = 0; c <= last; ++c) {
        if (headings[c].column == ColSubtotal)
            amountCol = c;
    }
    worksheet_write_string(sheet, row, amountCol - 1, "TOTAL General", f.bold);
    worksheet_write_number(sheet, row, amountCol, listing.total.toDouble(), f.total);
    if (progress)
        progress(total, total);

    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        return QStringLiteral("No se pudo escribir la planilla (%1).")
            .arg(QString::fromUtf8(lxw_strerror(error)));
    return {};
}

// The data reach the disk before the file takes the old one's place.
bool syncFile(const QByteArray &file)
{
    const int fd = ::open(file.constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace

QString exportSalesXlsx(const SalesListing &listing, const QString &path,
                        const ExportProgress &progress, const SalesFeed &feed)
{
    const QFileInfo target(path);
    QTemporaryFile temp(target.absoluteDir().filePath(
        QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    temp.setAutoRemove(false);
    if (!temp.open())
        return QStringLiteral("No se puede escribir en la carpeta «%1»: %2.")
            .arg(QDir::toNativeSeparators(target.absolutePath()), temp.errorString());
    temp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                        | QFile::ReadOther);
    const QByteArray file = QFile::encodeName(temp.fileName());
    temp.close();

    QString error = writeBook(listing, file, progress, feed);
    if (error.isEmpty() && !syncFile(file))
        error = QStringLiteral("No se pudo terminar de escribir la planilla: ¿está lleno el "
                               "disco?");
    if (error.isEmpty() && std::rename(file.constData(), QFile::encodeName(path).constData()) != 0)
        error = QStringLiteral("No se pudo reemplazar el archivo «%1».")
                    .arg(QDir::toNativeSeparators(path));
    if (!error.isEmpty()) {
        QFile::remove(QString::fromLocal8Bit(file));
        return error;
    }
    return {};
}

QString suggestedExportName(const SalesListing &listing)
{
    const SalesRequest &r = listing.request;
    const QDate day = r.selection == SalesSelection::Date && !r.period ? r.date : listing.printed;
    return QStringLiteral("ventas-%1.xlsx").arg(day.toString(Qt::ISODate));
}

} // namespace reports
