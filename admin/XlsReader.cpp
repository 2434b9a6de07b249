/*
 * Reads a whole .xls book into memory, then serves it sheet by sheet through ImportReader. openXls
 * makes an XlsReader whose load forks through bookFromAChild. The child, readBook, writes one
 * status byte and, for a readable book, each sheet as its name, its row and column counts, then
 * every cell in row order as a kind byte plus its payload. The parent decodes that stream with
 * BookBytes into m_names and m_sheets, and open and next then walk those held rows without
 * touching the file again.
 */
#include "ImportReader.h"

#include <QDate>
#include <QFile>

#include <freexl.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
// Defined only under AddressSanitizer, where the child must drop the sanitizer's death callback.
#define TARVO_ADDRESS_SANITIZER 1
#endif
#endif

// .xls through FreeXL, in a child process.
//
// FreeXL reads past its own buffers on some damaged books (found by fuzzing), and not the same
// way twice. So the library never runs in the program: a child process reads the whole book and
// hands its cells over a pipe; a book that kills the child is refused, and the program, with the
// sale open at the counter, goes on. A book holds at most 65,536 rows a sheet, so it is held whole.
namespace {

// Both enums are char-sized, so each value crosses the pipe as a single byte, written by the child
// and compared by the parent.
enum Status : char { Read, Damaged, Password, NoSheets };
enum CellKind : char { Empty, Number, Text, Day };

// The child's side: writes what it reads to the pipe, and ends.
class BookWriter
{
public:
    explicit BookWriter(int fd)
        : m_fd(fd)
    {
    }

    void raw(const void *data, size_t n)
    {
        const char *p = static_cast<const char *>(data);
        while (n > 0) {
            // write may send fewer bytes than asked, so the rest is retried; an interrupted call
            // is simply repeated.
            const ssize_t sent = ::write(m_fd, p, n);
            if (sent < 0 && errno == EINTR)
                continue;
            // A failed or zero-byte write ends the child with status 1, which the parent turns
            // into a damaged book.
            if (sent <= 0)
                ::_exit(1);
            p += sent;
            n -= size_t(sent);
        }
    }
    void byte(char c) { raw(&c, 1); }
    void count(quint32 n) { raw(&n, sizeof n); }
    void text(const char *s)
    {
        // A null string goes out as length 0 with no bytes, the same as an empty one. Counts and
        // doubles are written in the machine's own layout, and the same machine reads them back.
        const quint32 n = s ? quint32(std::strlen(s)) : 0;
        count(n);
        raw(s, n);
    }

private:
    int m_fd;
};

[[noreturn]] void readBook(const char *name, int fd)
{
    BookWriter out(fd);
    const void *book = nullptr;
    if (freexl_open(name, &book) != FREEXL_OK) {
        out.byte(Damaged);
        ::_exit(0);
    }
    unsigned int info = 0;
    // A book is refused as protected only when it reports an encryption other than plain; if the
    // query itself fails, reading goes on.
    if (freexl_get_info(book, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK
        && info != FREEXL_BIFF_PLAIN) {
        out.byte(Password);
        ::_exit(0);
    }
    unsigned int sheets = 0;
    freexl_get_info(book, FREEXL_BIFF_SHEET_COUNT, &sheets);
    if (sheets == 0) {
        out.byte(NoSheets);
        ::_exit(0);
    }
    out.byte(Read);
    out.count(sheets);
    for (unsigned short s = 0; s < sheets; ++s) {
        const char *sheetName = nullptr;
        freexl_get_worksheet_name(book, s, &sheetName);
        out.text(sheetName);
        unsigned int rows = 0;
        unsigned short columns = 0;
        // A sheet that cannot be selected or measured is sent as 0 by 0, which keeps the stream in
        // step for the sheets after it.
        if (freexl_select_active_worksheet(book, s) != FREEXL_OK
            || freexl_worksheet_dimensions(book, &rows, &columns) != FREEXL_OK)
            rows = columns = 0;
        out.count(rows);
        out.count(columns);
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                // A cell that cannot be read ends the child with status 2 instead of leaving a gap
                // the parent could not skip.
                if (freexl_get_cell_value(book, r, c, &v) != FREEXL_OK)
                    ::_exit(2);
                switch (v.type) {
                // Integers are widened to double so the parent has a single Number kind to decode.
                case FREEXL_CELL_INT: {
                    const double d = v.value.int_value;
                    out.byte(Number);
                    out.raw(&d, sizeof d);
                    break;
                }
                case FREEXL_CELL_DOUBLE:
                    out.byte(Number);
                    out.raw(&v.value.double_value, sizeof v.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    out.byte(Text);
                    out.text(v.value.text_value);
                    break;
                // Only DATE cells become Day, which the parent parses as an ISO date; the
                // date-times and times above travel as plain text.
                case FREEXL_CELL_DATE:
                    out.byte(Day);
                    out.text(v.value.text_value);
                    break;
                default:
                    out.byte(Empty);
                    break;
                }
            }
        }
    }
    ::_exit(0);
}

// The program's side: what the child wrote, read back with every length checked.
class BookBytes
{
public:
    explicit BookBytes(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
    }
    bool ok() const { return m_ok; }
    char byte()
    {
        char c = 0;
        take(&c, 1);
        return c;
    }
    quint32 count()
    {
        quint32 n = 0;
        take(&n, sizeof n);
        return n;
    }
    double number()
    {
        double d = 0;
        take(&d, sizeof d);
        return d;
    }
    QString text()
    {
        const quint32 n = count();
        // The length is checked against the bytes left before any are read. A short or corrupt
        // stream then yields an empty string and marks the reader failed instead of reading past
        // the buffer.
        if (!m_ok || n > quint32(m_bytes.size() - m_at)) {
            m_ok = false;
            return {};
        }
        const QString s = QString::fromUtf8(m_bytes.constData() + m_at, qsizetype(n));
        m_at += n;
        return s;
    }

private:
    void take(void *to, qsizetype n)
    {
        // Failure is sticky: once a read runs short, every later read returns zero or empty and
        // ok() stays false.
        if (!m_ok || n > m_bytes.size() - m_at) {
            m_ok = false;
            return;
        }
        std::memcpy(to, m_bytes.constData() + m_at, size_t(n));
        m_at += n;
    }
    QByteArray m_bytes;
    qsizetype m_at = 0;
    bool m_ok = true;
};

// Everything the child wrote, and whether it ended well; nothing when no child could be started.
std::optional<QByteArray> bookFromAChild(const QByteArray &name)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(pipeFds[0]);
#ifdef TARVO_ADDRESS_SANITIZER
        // Under the fuzzer, a child stopped by the library's fault is a book refused, not a
        // finding: the fuzzer's record of a crash is for the program's own process.
        __sanitizer_set_death_callback(nullptr);
#endif
        readBook(name.constData(), pipeFds[1]);
    }
    ::close(pipeFds[1]);
    QByteArray bytes;
    char buffer[65536];
    // Everything is read before waitpid, because a child left waiting on a full pipe would never
    // exit. The loop reaches end of file only because the parent closed its own write end just
    // above.
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // A child killed by a signal, or ending with a non-zero status, yields a lone Damaged byte,
    // whatever it had written before.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QByteArray(1, Damaged);
    return bytes;
}

class XlsReader : public ImportReader
{
public:
    bool load(const QString &path, QString *error)
    {
        const auto read = bookFromAChild(QFile::encodeName(path));
        if (!read) {
            *error = QStringLiteral("No se pudo leer %1: el sistema no dejó iniciar su lectura.")
                         .arg(path);
            return false;
        }
        BookBytes in(*read);
        // An empty stream makes byte() return 0, which is Read. readSheets then fails on the
        // missing count, and the book is refused as not .xls or damaged.
        const char status = in.byte();
        if (status == Password) {
            *error = QStringLiteral("%1 está protegido con contraseña.").arg(path);
            return false;
        }
        if (status == NoSheets) {
            *error = QStringLiteral("%1 no tiene hojas.").arg(path);
            return false;
        }
        if (status == Read && readSheets(in))
            return true;
        *error =
            QStringLiteral("%1 no es un archivo .xls (Excel 97-2003) o está dañado.").arg(path);
        return false;
    }

    QStringList sheets() const override { return m_names; }
    bool open(const QString &sheet) override
    {
        const qsizetype i = findSheet(m_names, sheet);
        if (i < 0)
            return false;
        m_sheet = i;
        m_row = 0;
        return true;
    }
    bool next(QVariantList &row) override
    {
        // load accepts only books with at least one sheet, so index 0 is valid even before any
        // open.
        const QList<QVariantList> &rows = m_sheets.at(m_sheet);
        if (m_row >= rows.size())
            return false;
        // After the increment, m_row is the 1-based number of the row just returned, which
        // rowNumber reports.
        row = rows.at(m_row++);
        return true;
    }
    qint64 rowNumber() const override { return m_row; }

private:
    bool readSheets(BookBytes &in)
    {
        const quint32 sheets = in.count();
        for (quint32 s = 0; in.ok() && s < sheets; ++s) {
            m_names << in.text();
            const quint32 rows = in.count();
            const quint32 columns = in.count();
            QList<QVariantList> cells;
            for (quint32 r = 0; in.ok() && r < rows; ++r) {
                QVariantList row;
                for (quint32 c = 0; in.ok() && c < columns; ++c) {
                    switch (in.byte()) {
                    case Number:
                        row << in.number();
                        break;
                    case Text:
                        row << in.text();
                        break;
                    case Day:
                        row << QDate::fromString(in.text(), Qt::ISODate);
                        break;
                    default:
                        row << QVariant();
                        break;
                    }
                }
                cells << row;
            }
            m_sheets << cells;
        }
        // A Read status with zero sheets is refused as well.
        return in.ok() && !m_names.isEmpty();
    }

    QStringList m_names;
    QList<QList<QVariantList>> m_sheets;
    qsizetype m_sheet = 0;
    qint64 m_row = 0;
};

} // namespace

std::unique_ptr<ImportReader> openXls(const QString &path, QString *error)
{
    auto r = std::make_unique<XlsReader>();
    return r->load(path, error) ? std::move(r) : nullptr;
}
