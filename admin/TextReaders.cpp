/*
 * Turns import kind names into ImportReader::Kind and back, opens the reader for a kind, and holds
 * the two text readers, CSV and fixed columns. open checks that the file exists and dispatches;
 * the text openers build a reader whose start opens the file and refuses binary content. Both text
 * readers decode each piece with a stateless decoder reset before use, and stop at the first row
 * whose bytes are not valid in the chosen encoding, leaving the reason in m_error. CsvReader feeds
 * 64 KiB chunks to libcsv, whose callbacks queue whole rows with the line each began on, and next
 * hands out one queued row per call.
 */
#include "ImportReader.h"

#include <QFile>
#include <QStringDecoder>

#include <csv.h>

#include <deque>

std::optional<ImportReader::Kind> ImportReader::kindFromName(const QString &name)
{
    static const QList<std::pair<QString, Kind>> names{
        {QStringLiteral("xls"), Kind::Xls},      {QStringLiteral("xlsx"), Kind::Xlsx},
        {QStringLiteral("ods"), Kind::Ods},      {QStringLiteral("docx"), Kind::Docx},
        {QStringLiteral("csv"), Kind::Csv},      {QStringLiteral("fijo"), Kind::Fixed},
        {QStringLiteral("access"), Kind::Access}};
    for (const auto &[n, k] : names) {
        // Trimmed and case-insensitive, so " CSV " gives Kind::Csv; an unknown name gives nullopt.
        if (n.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return k;
    }
    return std::nullopt;
}

QString ImportReader::kindName(Kind kind)
{
    static const QStringList names{QStringLiteral("xls"),   QStringLiteral("xlsx"),
                                   QStringLiteral("ods"),   QStringLiteral("docx"),
                                   QStringLiteral("csv"),   QStringLiteral("fijo"),
                                   QStringLiteral("access")};
    // Indexed by the enum's value, so this list must follow Kind's declaration order.
    return names.at(int(kind));
}

std::unique_ptr<ImportReader> ImportReader::open(Kind kind, const QString &path,
                                                 const TextOptions &text, QString *error)
{
    // error must point somewhere; the check comes before any opener runs.
    if (!QFile::exists(path)) {
        *error = QStringLiteral("No existe el archivo %1.").arg(path);
        return nullptr;
    }
    switch (kind) {
    case Kind::Csv:
        return openCsv(path, text, error);
    case Kind::Fixed:
        return openFixed(path, text, error);
    case Kind::Xlsx:
        return openXlsx(path, error);
    case Kind::Ods:
        return openOds(path, error);
    case Kind::Docx:
        return openDocx(path, error);
    case Kind::Xls:
        return openXls(path, error);
    case Kind::Access:
        return openAccess(path, error);
    }
    // Reached only with a value outside Kind.
    return nullptr;
}

namespace {

bool isWindows1252(const QString &encoding)
{
    return encoding.compare(QLatin1String("Windows-1252"), Qt::CaseInsensitive) == 0;
}

// Each field or line decoded on its own: a sequence cut at its end must not run into the next.
QStringDecoder decoderFor(const QString &encoding)
{
    // Any setting other than Windows-1252 is read as UTF-8.
    return QStringDecoder(isWindows1252(encoding) ? "windows-1252" : "UTF-8",
                          QStringConverter::Flag::Stateless);
}

// A text file in the encoding of the settings, refused when it holds no text.
class TextReader : public ImportReader
{
public:
    TextReader(const QString &path, const TextOptions &o, QString what)
        : m_file(path)
        , m_decoder(decoderFor(o.encoding))
        , m_encoding(isWindows1252(o.encoding) ? QStringLiteral("Windows-1252")
                                               : QStringLiteral("UTF-8"))
        , m_what(std::move(what))
    {
    }

    bool start(QString *error)
    {
        if (!m_file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("No se pudo leer %1: %2")
                         .arg(m_file.fileName(), m_file.errorString());
            return false;
        }
        // A spreadsheet renamed .csv has bytes no text has.
        const QByteArray head = m_file.peek(4096);
        // Only the first 4096 bytes are looked at, and peek leaves the position untouched. A NUL
        // byte, or the ZIP signature that xlsx, ods and docx files start with, means not text.
        if (head.contains('\0') || head.startsWith("PK\x03\x04")) {
            *error = QStringLiteral("%1 no es un archivo %2.").arg(m_file.fileName(), m_what);
            return false;
        }
        return true;
    }
    QStringList sheets() const override { return {QString()}; }
    qint64 rowNumber() const override { return m_row; }

protected:
    // Bytes that are no text in the chosen encoding stop the reading at their row: read on,
    // they would store garbled descriptions without a word.
    QString decode(const QByteArray &bytes, bool &bad)
    {
        // Reset before each piece, so errors and partial sequences of the previous field do not
        // carry over.
        m_decoder.resetState();
        const QString text = m_decoder.decode(bytes);
        // bad is only ever set, never cleared, so one bad field marks the whole row.
        bad = bad || m_decoder.hasError();
        return text;
    }
    bool refuseText(qint64 row)
    {
        m_error = QStringLiteral(
                      "Fila %1: el texto no es válido en la codificación %2. Elija la otra "
                      "codificación del archivo.")
                      .arg(row)
                      .arg(m_encoding);
        return false;
    }

    QFile m_file;
    QStringDecoder m_decoder;
    QString m_encoding;
    QString m_what;
    qint64 m_row = 0;
};

class CsvReader : public TextReader
{
public:
    CsvReader(const QString &path, const TextOptions &o)
        : TextReader(path, o, QStringLiteral("de texto separado por comas"))
    {
        // The strict flags make malformed quoting, and a quote left open at the end, return errors
        // instead of being accepted.
        csv_init(&m_parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL);
        csv_set_delim(&m_parser, (unsigned char)o.separator.toLatin1());
    }
    ~CsvReader() override { csv_free(&m_parser); }

    bool open(const QString &) override
    {
        // The sheet name is ignored; a text file has one unnamed sheet. Reopening rewinds and
        // forgets queued rows and line counts.
        m_file.seek(0);
        m_rows.clear();
        m_field.clear();
        m_fieldBad = false;
        m_row = 0;
        m_lines = 1;
        m_done = false;
        return true;
    }

    bool next(QVariantList &row) override
    {
        // Reads until at least one whole row is queued or the file ends; one chunk can queue many
        // rows.
        while (m_rows.empty() && !m_done) {
            const QByteArray chunk = m_file.read(64 * 1024);
            if (chunk.isEmpty()) {
                m_done = true;
                // csv_fini delivers a last row that lacks a line break.
                if (csv_fini(&m_parser, onField, onRow, this) != 0)
                    return fail();
                break;
            }
            // csv_parse returns how many bytes it took; fewer than given means a parse error.
            if (csv_parse(&m_parser, chunk.constData(), size_t(chunk.size()), onField, onRow, this)
                != size_t(chunk.size()))
                return fail();
        }
        if (m_rows.empty())
            return false;
        Row &front = m_rows.front();
        m_row = front.number;
        // A row with bad text ends the whole read; rows queued after it are dropped.
        if (front.badText) {
            m_rows.clear();
            m_done = true;
            return refuseText(m_row);
        }
        row = std::move(front.fields);
        m_rows.pop_front();
        return true;
    }

private:
    bool fail()
    {
        // m_started is the line where the last field began, near the unclosed quote.
        m_error = QStringLiteral(
                      "Fila %1: el archivo CSV está mal formado (¿una comilla sin cerrar?).")
                      .arg(m_started);
        m_rows.clear();
        m_done = true;
        return false;
    }

    static void onField(void *s, size_t len, void *data)
    {
        auto *self = static_cast<CsvReader *>(data);
        // An empty m_field means this is the row's first field, so the row's starting line is
        // taken here.
        if (self->m_field.isEmpty())
            self->m_started = self->m_lines;
        const QByteArray bytes(static_cast<const char *>(s), qsizetype(len));
        self->m_lines += bytes.count('\n');
        QString text = self->decode(bytes, self->m_fieldBad);
        // An empty field becomes a null QVariant rather than an empty string.
        self->m_field << (text.isEmpty() ? QVariant() : QVariant(text));
    }
    static void onRow(int, void *data)
    {
        auto *self = static_cast<CsvReader *>(data);
        // A row with no fields has no start of its own and takes the current line.
        const qint64 at = self->m_field.isEmpty() ? self->m_lines : self->m_started;
        self->m_rows.push_back({at, std::move(self->m_field), self->m_fieldBad});
        self->m_field.clear();
        self->m_fieldBad = false;
        // One more for the line break that ended the row.
        ++self->m_lines;
    }

    struct Row
    {
        qint64 number;
        QVariantList fields;
        bool badText;
    };
    csv_parser m_parser{};
    std::deque<Row> m_rows;
    QVariantList m_field;
    bool m_fieldBad = false;
    qint64 m_lines = 1;
    qint64 m_started = 1;
    bool m_done = false;
};

// Fixed columns: each line is one cell; the mapping cuts the columns out of it.
class FixedReader : public TextReader
{
public:
    FixedReader(const QString &path, const TextOptions &o)
        : TextReader(path, o, QStringLiteral("de texto"))
    {
    }

    bool open(const QString &) override
    {
        m_file.seek(0);
        m_row = 0;
        return true;
    }
    bool next(QVariantList &row) override
    {
        // atEnd is checked first, so a last line without a break is still read.
        if (m_file.atEnd())
            return false;
        QByteArray line = m_file.readLine();
        // Both CR and LF are chopped, so CRLF files give the same cells.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        ++m_row;
        bool bad = false;
        row = {QVariant(decode(line, bad))};
        return bad ? refuseText(m_row) : true;
    }
};

} // namespace

std::unique_ptr<ImportReader> openCsv(const QString &path, const ImportReader::TextOptions &o,
                                      QString *error)
{
    auto r = std::make_unique<CsvReader>(path, o);
    // When start fails the reader is destroyed and nullptr comes back with the message in error.
    return r->start(error) ? std::move(r) : nullptr;
}

std::unique_ptr<ImportReader> openFixed(const QString &path, const ImportReader::TextOptions &o,
                                        QString *error)
{
    auto r = std::make_unique<FixedReader>(path, o);
    return r->start(error) ? std::move(r) : nullptr;
}
