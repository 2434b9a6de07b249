/*
 * Implements the .xlsx and .ods readers on top of ZipReader. XlsxReader reads everything but the
 * cells up front: the relations that map each sheet to its member, the workbook's sheet names,
 * which cell styles are dates, and the shared strings. Its open then streams the chosen sheet's
 * member, and next turns each row element into a list indexed by column. OdsReader keeps only the
 * table names from content.xml. Its open restreams that member from the start to the chosen table,
 * and next walks the table's rows, replaying repeated ones from a saved copy.
 */
#include "ImportReader.h"

#include "ZipReader.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

// .xlsx and .ods: the sheet is read as a stream, only the row being read is held.
namespace {

// Column letters of a cell reference ("AB12") as a 0-based index; -1 for none or past the last.
int columnOf(QStringView ref)
{
    // For "AB12", A gives 1, B gives 1*26+2 = 28, the digit stops the loop, and the result is 27.
    // "XFD" reaches 16,384 and is column 16,383, while "XFE" passes the limit and gives -1. A
    // reference with no letters leaves c at 0 and returns -1.
    int c = 0;
    for (QChar ch : ref) {
        const char16_t letter = ch.toUpper().unicode();
        if (letter < u'A' || letter > u'Z')
            break;
        c = c * 26 + (letter - u'A' + 1);
        if (c > kMaxColumns)
            return -1;
    }
    return c - 1;
}

// The shared strings of a book, one UTF-8 buffer for them all: importing a sheet of a million
// different descriptions peaked at 215 MB with a list of QString, 105 MB so (as much as a CSV).
class SharedStrings
{
public:
    void append(const QString &text)
    {
        // Each string's start offset is kept; its end is the next string's start, or the buffer's
        // end for the last one. After "ab" and "c", the starts are 0 and 2, and at(1) reads the
        // one byte from offset 2.
        m_starts.append(m_text.size());
        m_text += text.toUtf8();
    }
    // The i-th string; empty when there is none.
    QString at(qsizetype i) const
    {
        if (i < 0 || i >= m_starts.size())
            return {};
        const qsizetype end = i + 1 < m_starts.size() ? m_starts.at(i + 1) : m_text.size();
        return QString::fromUtf8(m_text.constData() + m_starts.at(i), end - m_starts.at(i));
    }

private:
    QByteArray m_text;
    QList<qsizetype> m_starts;
};
// A sheet's day number as a date; past 9999-12-31, the last day a sheet shows, no date.
QDate dateOf(double serial)
{
    constexpr double kLastDay = 2'958'465;
    // Day 0 is 1899-12-30, so serial 2 is 1900-01-01. The fraction, a time of day, is dropped by
    // the cast toward zero.
    return qAbs(serial) <= kLastDay ? QDate(1899, 12, 30).addDays(qint64(serial)) : QDate();
}

class XlsxReader : public ZipReader
{
public:
    explicit XlsxReader(const QString &path)
        : ZipReader(path, QStringLiteral(".xlsx"), QStringLiteral("xl/workbook.xml"))
    {
    }

    bool readContents(QString *error) override
    {
        // The relations name each sheet's member; the workbook names the sheets.
        QHash<QString, QString> targets;
        // The relations member is optional. Without it every target is empty and each sheet's path
        // becomes "xl/", which open cannot find.
        if (openXml(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
            eachElement(QLatin1StringView("Relationship"), [&] {
                targets.insert(m_xml.attributes().value(QLatin1String("Id")).toString(),
                               m_xml.attributes().value(QLatin1String("Target")).toString());
            });
        }
        if (!openXml(QStringLiteral("xl/workbook.xml"))) {
            *error = m_error;
            return false;
        }
        eachElement(QLatin1StringView("sheet"), [&] {
            const auto a = m_xml.attributes();
            static const QString rels = QStringLiteral(
                "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
            QString target = targets.value(a.value(rels, QLatin1String("id")).toString());
            // An absolute target such as "/xl/worksheets/sheet1.xml" loses its slash; a relative
            // one such as "worksheets/sheet1.xml" is taken from the xl folder.
            if (target.startsWith(u'/'))
                target = target.mid(1);
            else
                target.prepend(QStringLiteral("xl/"));
            m_sheets << a.value(QLatin1String("name")).toString();
            m_paths << target;
        });
        if (!hasSheets(error))
            return false;
        // Each openXml replaces the stream, so the optional members are read only once the
        // workbook list is done; a missing one is simply passed over.
        readDateStyles();
        // Shared strings are one list for the whole book; a cell refers to them by number.
        if (openXml(QStringLiteral("xl/sharedStrings.xml"))) {
            QString text;
            bool inSi = false;
            while (!m_xml.atEnd()) {
                m_xml.readNext();
                // A string's rich-text runs are several t elements inside one si, and they are
                // concatenated. The string's position in m_shared is the number that cells of type
                // s carry.
                if (m_xml.isStartElement() && m_xml.name() == QLatin1String("si")) {
                    inSi = true;
                    text.clear();
                } else if (inSi && m_xml.isStartElement() && m_xml.name() == QLatin1String("t")) {
                    text += m_xml.readElementText();
                } else if (inSi && m_xml.isStartElement() && m_xml.name() == QLatin1String("rPh")) {
                    m_xml.skipCurrentElement(); // phonetic hints are not part of the text
                } else if (m_xml.isEndElement() && m_xml.name() == QLatin1String("si")) {
                    inSi = false;
                    m_shared.append(text.trimmed());
                }
            }
        }
        return true;
    }

    bool open(const QString &sheet) override
    {
        const qsizetype i = sheetIndex(sheet);
        return i >= 0 && openXml(m_paths.at(i));
    }

private:
    // A date is a number with a date format: the cell styles that have one are noted, so that a
    // date is never taken for a price.
    void readDateStyles()
    {
        if (!openXml(QStringLiteral("xl/styles.xml")))
            return;
        QSet<int> dateFormats;
        for (int id : {14, 15, 16, 17, 18, 19, 20, 21, 22, 45, 46, 47})
            dateFormats.insert(id);
        // Quoted text, bracketed parts such as colours, and escaped characters are removed before
        // looking for date letters. "[Red]0.00" becomes "0.00" and is no date, while "dd/mm/yyyy"
        // is one.
        static const QRegularExpression literal(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\."));
        bool inCellXfs = false;
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement() && m_xml.name() == QLatin1String("numFmt")) {
                QString code = m_xml.attributes().value(QLatin1String("formatCode")).toString();
                code.remove(literal);
                if (code.contains(QRegularExpression(QStringLiteral("[dmyhsDMYHS]"))))
                    dateFormats.insert(m_xml.attributes().value(QLatin1String("numFmtId")).toInt());
            } else if (m_xml.isStartElement() && m_xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (m_xml.isEndElement() && m_xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            } else if (inCellXfs && m_xml.isStartElement() && m_xml.name() == QLatin1String("xf")) {
                // One flag per xf in cellXfs, in order, so a cell's s attribute indexes it
                // directly.
                m_dateStyles << dateFormats.contains(
                    m_xml.attributes().value(QLatin1String("numFmtId")).toInt());
            }
        }
    }

public:
    bool next(QVariantList &row) override
    {
        row.clear();
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement() && m_xml.name() == QLatin1String("row")) {
                const qint64 r = m_xml.attributes().value(QLatin1String("r")).toLongLong();
                // The r attribute is the row's 1-based number. A row without it counts as the one
                // after the last, so skipped empty rows still show in rowNumber.
                m_row = r > 0 ? r : m_row + 1;
                readRow(row);
                return !xmlFailed();
            }
        }
        // At the end of the member, xmlFailed records any parse error in m_error; either way no
        // row is returned.
        xmlFailed();
        return false;
    }

private:
    void readRow(QVariantList &row)
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("c")) {
                m_xml.skipCurrentElement();
                continue;
            }
            const auto a = m_xml.attributes();
            // A cell without r goes just after the last cell placed in this row.
            const int col = a.hasAttribute(QLatin1String("r"))
                                ? columnOf(a.value(QLatin1String("r")))
                                : int(row.size());
            const QString type = a.value(QLatin1String("t")).toString();
            QString v;
            QString inline_;
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() == QLatin1String("v"))
                    v = m_xml.readElementText();
                else if (m_xml.name() == QLatin1String("is"))
                    inline_ = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else
                    m_xml.skipCurrentElement(); // a formula: its cached value <v> is what is used
            }
            // The cell's children are consumed before this check, so a cell out of range is
            // dropped without upsetting the stream.
            if (col < 0 || col >= kMaxColumns)
                continue;
            // Texts lose the blanks and line breaks around them ("\n Costo \n" is "Costo"): a
            // cell typed with Alt+Enter or pasted from elsewhere would otherwise keep them.
            QVariant value;
            // For a plain number, a missing s attribute reads as style 0, and a style past the
            // list gives false from value(), so such a number stays a number.
            if (type == QLatin1String("s"))
                value = m_shared.at(v.toInt());
            else if (type == QLatin1String("inlineStr"))
                value = inline_.trimmed();
            else if (type == QLatin1String("str") || type == QLatin1String("e"))
                value = v.trimmed();
            else if (type == QLatin1String("b"))
                value = v == QLatin1String("1");
            else if (!v.isEmpty() && m_dateStyles.value(a.value(QLatin1String("s")).toInt()))
                value = dateOf(v.toDouble());
            else if (!v.isEmpty())
                value = v.toDouble();
            // Gaps left by skipped columns are filled with invalid QVariants, and a cell with no
            // value still extends the row to its column.
            if (row.size() <= col)
                row.resize(col + 1);
            row[col] = value;
        }
    }

    QStringList m_paths;
    SharedStrings m_shared;
    QList<bool> m_dateStyles;
};

class OdsReader : public ZipReader
{
public:
    explicit OdsReader(const QString &path)
        : ZipReader(path, QStringLiteral(".ods"), QStringLiteral("content.xml"))
    {
    }

    bool readContents(QString *error) override
    {
        eachElement(QLatin1StringView("table"), [&] {
            // Only the names are kept here; skipCurrentElement passes over each table's rows
            // without building anything.
            m_sheets << m_xml.attributes().value(QLatin1String("table:name")).toString();
            m_xml.skipCurrentElement();
        });
        if (!hasSheets(error))
            return false;
        return true;
    }

    bool open(const QString &sheet) override
    {
        const qsizetype i = sheetIndex(sheet);
        if (i < 0)
            return false;
        m_repeat = 0;
        // The member can only be streamed forward, so it is opened again from the start, and table
        // elements are counted until the i-th.
        if (!openXml(QStringLiteral("content.xml")))
            return false;
        qsizetype n = -1;
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement() && m_xml.name() == QLatin1String("table") && ++n == i)
                return true;
        }
        return !xmlFailed();
    }

    bool next(QVariantList &row) override
    {
        // A repeated row stands for several equal rows; an empty one for the rest of the sheet.
        if (m_repeat > 0) {
            --m_repeat;
            ++m_row;
            row = m_last;
            return true;
        }
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isEndElement() && m_xml.name() == QLatin1String("table"))
                return false;
            if (m_xml.isStartElement() && m_xml.name() == QLatin1String("table-row")) {
                const int repeated = qMax(
                    1,
                    m_xml.attributes().value(QLatin1String("table:number-rows-repeated")).toInt());
                ++m_row;
                readRow(row);
                if (xmlFailed())
                    return false;
                // A row with no values only moves m_row on by its repeat count, so a blank row
                // repeated to the sheet's edge costs a single read.
                if (row.isEmpty()) {
                    m_row += repeated - 1;
                    continue;
                }
                // Row 1,048,570 repeated 10 times would end at 1,048,579, past kMaxRows, and is
                // refused before any copy is handed out.
                if (m_row + repeated - 1 > kMaxRows) {
                    m_error = QStringLiteral("Fila %1: la hoja pasa de %2 filas; el archivo está "
                                             "dañado.")
                                  .arg(m_row)
                                  .arg(kMaxRows);
                    return false;
                }
                m_last = row;
                // A row repeated 3 times is returned now and replayed from m_last by the next two
                // calls, each adding one to m_row.
                m_repeat = repeated - 1;
                return true;
            }
        }
        xmlFailed();
        return false;
    }

private:
    void readRow(QVariantList &row)
    {
        row.clear();
        int col = 0;
        while (m_xml.readNextStartElement()) {
            const auto a = m_xml.attributes();
            // Every child element of the row is a cell, covered or not, and advances col by its
            // repeat count.
            const int repeated = qMax(
                1, a.value(QLatin1String("table:number-columns-repeated")).toInt());
            const QString type = a.value(QLatin1String("office:value-type")).toString();
            QVariant value;
            if (type == QLatin1String("float") || type == QLatin1String("currency")
                || type == QLatin1String("percentage"))
                value = a.value(QLatin1String("office:value")).toDouble();
            else if (type == QLatin1String("date"))
                value = QDate::fromString(
                    a.value(QLatin1String("office:date-value")).left(10).toString(), Qt::ISODate);
            else if (type == QLatin1String("boolean"))
                value = a.value(QLatin1String("office:boolean-value")) == QLatin1String("true");
            QStringList paragraphs;
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() == QLatin1String("p"))
                    paragraphs << m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else
                    m_xml.skipCurrentElement();
            }
            // Typed values come from attributes, so a number's displayed text is ignored. Only
            // cells without a known type, such as strings, fall back to their paragraphs, joined
            // by line breaks.
            if (!value.isValid() && !paragraphs.isEmpty())
                value = paragraphs.join(u'\n');
            // Empty cells repeated to the sheet's edge are not expanded.
            if (value.isValid() && col < kMaxColumns) {
                // At most 1024 copies are made, and never past the last column. At col 16,380, a
                // value repeated 10 times fills 4 cells and col becomes 16,384, after which no
                // cell is stored.
                const int count = std::min({repeated, 1024, kMaxColumns - col});
                row.resize(col + count);
                for (int k = 0; k < count; ++k)
                    row[col + k] = value;
            }
            col = int(qMin<qint64>(qint64(col) + repeated, kMaxColumns));
        }
    }

    QVariantList m_last;
    int m_repeat = 0;
};

} // namespace

// Both functions return nullptr with *error set when the archive cannot be opened, is of another
// kind, or has no sheets.
std::unique_ptr<ImportReader> openXlsx(const QString &path, QString *error)
{
    return makeZipReader<XlsxReader>(path, error);
}

std::unique_ptr<ImportReader> openOds(const QString &path, QString *error)
{
    return makeZipReader<OdsReader>(path, error);
}
