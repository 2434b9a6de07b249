#include "ImportReader.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

// .xlsx, .ods and .docx are zip archives of XML. The sheet is read as a stream: only the row
// being read is held, never the whole sheet.
namespace {

// One member of the archive, open for streaming.
class ZipMember
{
public:
    explicit ZipMember(QuaZip *zip) : m_file(zip) {}
    bool open(const QString &name)
    {
        if (m_file.isOpen())
            m_file.close();
        return m_file.getZip()->setCurrentFile(name) && m_file.open(QIODevice::ReadOnly);
    }
    QIODevice *device() { return &m_file; }

private:
    QuaZipFile m_file;
};

class ZipReader : public ImportReader
{
public:
    explicit ZipReader(const QString &path) : m_zip(path), m_member(&m_zip) {}

    bool start(const QString &what, const QString &mustHave, QString *error)
    {
        if (!m_zip.open(QuaZip::mdUnzip)) {
            QFile f(m_zip.getZipName());
            // Office keeps a file protected by password in an OLE container, as the old formats.
            const bool ole = f.open(QIODevice::ReadOnly) && f.read(8) == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
            *error = ole ? QStringLiteral("%1 está protegido con contraseña o es de un formato anterior "
                                          "(no %2).").arg(m_zip.getZipName(), what)
                         : QStringLiteral("%1 no es un archivo %2 o está dañado.").arg(m_zip.getZipName(), what);
            return false;
        }
        if (!m_zip.setCurrentFile(mustHave)) {
            // An encrypted Office file is not a zip at all; a zip without this member is another kind.
            *error = QStringLiteral("%1 no es un archivo %2.").arg(m_zip.getZipName(), what);
            return false;
        }
        return true;
    }
    qint64 rowNumber() const override { return m_row; }
    QStringList sheets() const override { return m_sheets; }

protected:
    // The position of the named sheet (the first for an empty name); -1, with error(), if none.
    qsizetype sheetIndex(const QString &sheet)
    {
        const qsizetype i = sheet.isEmpty() ? 0 : m_sheets.indexOf(sheet);
        if (i < 0)
            m_error = QStringLiteral("El libro no tiene la hoja «%1».").arg(sheet);
        m_row = 0;
        return i;
    }
    // The book has sheets and its XML was read whole; else the reason in *error.
    bool hasSheets(QString *error)
    {
        if (!m_xml.hasError() && !m_sheets.isEmpty())
            return true;
        *error = QStringLiteral("%1 está dañado: no tiene hojas.").arg(m_zip.getZipName());
        return false;
    }

    // Starts streaming a member of the archive.
    bool openXml(const QString &name)
    {
        if (!m_member.open(name)) {
            m_error = QStringLiteral("Falta %1 dentro del archivo: está dañado.").arg(name);
            return false;
        }
        m_xml.setDevice(m_member.device());
        return true;
    }
    bool xmlFailed()
    {
        if (!m_xml.hasError())
            return false;
        m_error = QStringLiteral("Fila %1: el archivo está dañado (%2).").arg(m_row + 1).arg(m_xml.errorString());
        return true;
    }

    QuaZip m_zip;
    ZipMember m_member;
    QXmlStreamReader m_xml;
    QStringList m_sheets;
    qint64 m_row = 0;
};

// Column letters of a cell reference ("AB12") as a 0-based index.
int columnOf(QStringView ref)
{
    int c = 0;
    for (QChar ch : ref) {
        if (!ch.isLetter())
            break;
        c = c * 26 + (ch.toUpper().unicode() - 'A' + 1);
    }
    return c - 1;
}

class XlsxReader : public ZipReader
{
public:
    using ZipReader::ZipReader;

    bool load(QString *error)
    {
        if (!start(QStringLiteral(".xlsx"), QStringLiteral("xl/workbook.xml"), error))
            return false;
        QHash<QString, QString> targets;
        if (openXml(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
            while (!m_xml.atEnd()) {
                m_xml.readNext();
                if (m_xml.isStartElement() && m_xml.name() == QLatin1String("Relationship"))
                    targets.insert(m_xml.attributes().value(QLatin1String("Id")).toString(),
                                   m_xml.attributes().value(QLatin1String("Target")).toString());
            }
        }
        if (!openXml(QStringLiteral("xl/workbook.xml"))) {
            *error = m_error;
            return false;
        }
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement() && m_xml.name() == QLatin1String("sheet")) {
                const auto a = m_xml.attributes();
                static const QString rels = QStringLiteral(
                    "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
                QString target = targets.value(a.value(rels, QLatin1String("id")).toString());
                if (target.startsWith(u'/'))
                    target = target.mid(1);
                else
                    target.prepend(QStringLiteral("xl/"));
                m_sheets << a.value(QLatin1String("name")).toString();
                m_paths << target;
            }
        }
        if (!hasSheets(error))
            return false;
        readDateStyles();
        // Shared strings are one list for the whole book; a cell refers to them by number.
        if (openXml(QStringLiteral("xl/sharedStrings.xml"))) {
            QString text;
            bool inSi = false;
            while (!m_xml.atEnd()) {
                m_xml.readNext();
                if (m_xml.isStartElement() && m_xml.name() == QLatin1String("si")) {
                    inSi = true;
                    text.clear();
                } else if (inSi && m_xml.isStartElement() && m_xml.name() == QLatin1String("t")) {
                    text += m_xml.readElementText();
                } else if (inSi && m_xml.isStartElement() && m_xml.name() == QLatin1String("rPh")) {
                    m_xml.skipCurrentElement(); // phonetic hints are not part of the text
                } else if (m_xml.isEndElement() && m_xml.name() == QLatin1String("si")) {
                    inSi = false;
                    m_shared << text;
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
                m_dateStyles << dateFormats.contains(m_xml.attributes().value(QLatin1String("numFmtId")).toInt());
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
                m_row = r > 0 ? r : m_row + 1;
                readRow(row);
                return !xmlFailed();
            }
        }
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
            const int col = a.hasAttribute(QLatin1String("r")) ? columnOf(a.value(QLatin1String("r")))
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
            if (col < 0 || col > 16383)
                continue;
            QVariant value;
            if (type == QLatin1String("s"))
                value = m_shared.value(v.toInt());
            else if (type == QLatin1String("inlineStr"))
                value = inline_;
            else if (type == QLatin1String("str") || type == QLatin1String("e"))
                value = v;
            else if (type == QLatin1String("b"))
                value = v == QLatin1String("1");
            else if (!v.isEmpty() && m_dateStyles.value(a.value(QLatin1String("s")).toInt()))
                value = QDate(1899, 12, 30).addDays(qint64(v.toDouble()));
            else if (!v.isEmpty())
                value = v.toDouble();
            if (row.size() <= col)
                row.resize(col + 1);
            row[col] = value;
        }
    }

    QStringList m_paths;
    QStringList m_shared;
    QList<bool> m_dateStyles;
};

class OdsReader : public ZipReader
{
public:
    using ZipReader::ZipReader;

    bool load(QString *error)
    {
        if (!start(QStringLiteral(".ods"), QStringLiteral("content.xml"), error))
            return false;
        if (!openXml(QStringLiteral("content.xml"))) {
            *error = m_error;
            return false;
        }
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement() && m_xml.name() == QLatin1String("table")) {
                m_sheets << m_xml.attributes().value(QLatin1String("table:name")).toString();
                m_xml.skipCurrentElement();
            }
        }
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
                const int repeated = qMax(1, m_xml.attributes().value(QLatin1String("table:number-rows-repeated")).toInt());
                ++m_row;
                readRow(row);
                if (xmlFailed())
                    return false;
                if (row.isEmpty()) {
                    m_row += repeated - 1;
                    continue;
                }
                m_last = row;
                m_repeat = qMin(repeated - 1, 1'000'000);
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
            const int repeated = qMax(1, a.value(QLatin1String("table:number-columns-repeated")).toInt());
            const QString type = a.value(QLatin1String("office:value-type")).toString();
            QVariant value;
            if (type == QLatin1String("float") || type == QLatin1String("currency")
                || type == QLatin1String("percentage"))
                value = a.value(QLatin1String("office:value")).toDouble();
            else if (type == QLatin1String("date"))
                value = QDate::fromString(a.value(QLatin1String("office:date-value")).left(10).toString(), Qt::ISODate);
            else if (type == QLatin1String("boolean"))
                value = a.value(QLatin1String("office:boolean-value")) == QLatin1String("true");
            QStringList paragraphs;
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() == QLatin1String("p"))
                    paragraphs << m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else
                    m_xml.skipCurrentElement();
            }
            if (!value.isValid() && !paragraphs.isEmpty())
                value = paragraphs.join(u'\n');
            // Empty cells repeated to the sheet's edge are not expanded.
            if (value.isValid()) {
                const int count = qMin(repeated, 1024);
                row.resize(col + count);
                for (int k = 0; k < count; ++k)
                    row[col + k] = value;
            }
            col += repeated;
        }
    }

    QVariantList m_last;
    int m_repeat = 0;
};

class DocxReader : public ZipReader
{
public:
    using ZipReader::ZipReader;

    bool load(QString *error)
    {
        if (!start(QStringLiteral(".docx"), QStringLiteral("word/document.xml"), error))
            return false;
        if (!openXml(QStringLiteral("word/document.xml"))) {
            *error = m_error;
            return false;
        }
        int depth = 0;
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement() && m_xml.name() == QLatin1String("tbl") && depth++ == 0)
                ++m_tables;
            else if (m_xml.isEndElement() && m_xml.name() == QLatin1String("tbl"))
                --depth;
        }
        if (m_xml.hasError()) {
            *error = QStringLiteral("%1 está dañado.").arg(m_zip.getZipName());
            return false;
        }
        if (m_tables == 0) {
            *error = QStringLiteral("%1 no tiene tablas.").arg(m_zip.getZipName());
            return false;
        }
        return true;
    }

    QStringList sheets() const override
    {
        QStringList s;
        for (int i = 1; i <= m_tables; ++i)
            s << QString::number(i);
        return s;
    }
    bool open(const QString &sheet) override
    {
        const int wanted = sheet.isEmpty() ? 1 : sheet.toInt();
        if (wanted < 1 || wanted > m_tables) {
            m_error = QStringLiteral("El documento no tiene la tabla %1.").arg(sheet);
            return false;
        }
        m_row = 0;
        if (!openXml(QStringLiteral("word/document.xml")))
            return false;
        int n = 0;
        int depth = 0;
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement() && m_xml.name() == QLatin1String("tbl") && depth++ == 0 && ++n == wanted)
                return true;
            if (m_xml.isEndElement() && m_xml.name() == QLatin1String("tbl"))
                --depth;
        }
        return !xmlFailed();
    }

    bool next(QVariantList &row) override
    {
        row.clear();
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("tr")) {
                m_xml.skipCurrentElement();
                continue;
            }
            ++m_row;
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() == QLatin1String("tc"))
                    row << cellText();
                else
                    m_xml.skipCurrentElement();
            }
            return !xmlFailed();
        }
        xmlFailed();
        return false;
    }

private:
    // The paragraphs of a cell, one per line; a nested table's text is left out.
    QVariant cellText()
    {
        QStringList paragraphs;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("p")) {
                m_xml.skipCurrentElement();
                continue;
            }
            QString text;
            int depth = 1;
            while (depth > 0 && !m_xml.atEnd()) {
                m_xml.readNext();
                if (m_xml.isStartElement()) {
                    ++depth;
                    if (m_xml.name() == QLatin1String("t")) {
                        text += m_xml.readElementText();
                        --depth;
                    } else if (m_xml.name() == QLatin1String("tab")) {
                        text += u'\t';
                    }
                } else if (m_xml.isEndElement()) {
                    --depth;
                }
            }
            paragraphs << text;
        }
        const QString all = paragraphs.join(u'\n');
        return all.isEmpty() ? QVariant() : QVariant(all);
    }

    int m_tables = 0;
};

template <class Reader>
std::unique_ptr<ImportReader> make(const QString &path, QString *error)
{
    auto r = std::make_unique<Reader>(path);
    return r->load(error) ? std::move(r) : nullptr;
}

} // namespace

std::unique_ptr<ImportReader> openXlsx(const QString &path, QString *error)
{
    return make<XlsxReader>(path, error);
}

std::unique_ptr<ImportReader> openOds(const QString &path, QString *error)
{
    return make<OdsReader>(path, error);
}

std::unique_ptr<ImportReader> openDocx(const QString &path, QString *error)
{
    return make<DocxReader>(path, error);
}
