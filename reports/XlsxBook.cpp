/*
 * Builds .xlsx files through libxlsxwriter. makeFormats registers the shared cell formats on a
 * workbook, writeValue and writeText fill cells with them, and closeBook writes the book out and
 * turns the library's error into a Spanish message. writeWhole wraps a caller's writing in a
 * temporary file in the target's folder, which is synced and renamed over the target only when the
 * caller reports no error. A failure at any step removes that temporary file and leaves the old
 * one as it was.
 */
#include "XlsxBook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace reports::xlsx {

namespace {

// The data reach the disk before the file takes the old one's place.
bool syncFile(const QByteArray &file)
{
    // The file is opened read-only only to get a descriptor for fsync; a file that cannot be
    // opened counts as not synced.
    const int fd = ::open(file.constData(), O_RDONLY);
    if (fd < 0)
        return false;
    // The fsync result is kept so the descriptor is closed either way; the call succeeds only when
    // both fsync and close do.
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace

lxw_datetime toLxw(const QDate &d)
{
    // Hour, minute and second are zero, so the cell holds the start of that day, shown through the
    // date format.
    return lxw_datetime{d.year(), d.month(), d.day(), 0, 0, 0};
}

Formats makeFormats(lxw_workbook *book)
{
    // Each format is created on this book, so the pointers are used only with sheets of the same
    // workbook.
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
    // Money and rates show two decimals and quantities three, so 1.5 is shown as 1.500.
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

void writeValue(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const FieldValue &value,
                const Formats &f)
{
    // The alternatives are tried in order. Rates share the money format and plain integers get no
    // format. A value matching none of them, such as null, writes nothing and leaves the cell
    // empty.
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

void writeText(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QString &text,
               lxw_format *format)
{
    worksheet_write_string(sheet, row, col, text.toUtf8().constData(), format);
}

QString closeBook(lxw_workbook *book)
{
    // workbook_close is what writes the file; afterwards the book is not used again, whatever the
    // result.
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        return QStringLiteral("No se pudo escribir la planilla (%1).")
            .arg(QString::fromUtf8(lxw_strerror(error)));
    return {};
}

QString writeWhole(const QString &path,
                   const std::function<QString(const QByteArray &file)> &writeBook)
{
    const QFileInfo target(path);
    // The temporary goes in the target's own folder so the final rename stays on one file system.
    // The X's are replaced with random characters, giving for example ".ventas.xlsx.k3Zq9A".
    QTemporaryFile temp(
        target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    // Auto-removal is off because the file must outlive close() and be renamed; on failure it is
    // removed by hand below.
    temp.setAutoRemove(false);
    if (!temp.open())
        return QStringLiteral("No se puede escribir en la carpeta «%1»: %2.")
            .arg(QDir::toNativeSeparators(target.absolutePath()), temp.errorString());
    // QTemporaryFile creates the file readable by its owner only. The permissions are widened so
    // the exported sheet can be read like any ordinary file.
    temp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray file = QFile::encodeName(temp.fileName());
    // The file is closed before writeBook so that the callback can open it by name.
    temp.close();

    QString error = writeBook(file);
    // The sync comes before the rename, so after a crash the path holds either the old file or the
    // complete new one.
    if (error.isEmpty() && !syncFile(file))
        error = QStringLiteral("No se pudo terminar de escribir la planilla: ¿está lleno el "
                               "disco?");
    if (error.isEmpty() && std::rename(file.constData(), QFile::encodeName(path).constData()) != 0)
        error = QStringLiteral("No se pudo reemplazar el archivo «%1».")
                    .arg(QDir::toNativeSeparators(path));
    if (!error.isEmpty()) {
        // This one cleanup covers a failure from writeBook, from the sync or from the rename.
        QFile::remove(QString::fromLocal8Bit(file));
        return error;
    }
    return {};
}

} // namespace reports::xlsx
