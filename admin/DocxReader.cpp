/*
 * Reads the tables of a .docx document as import sheets. readContents counts the top-level tables
 * once, and sheets names them "1" up to that count. open rescans document.xml to the start of the
 * chosen table, and each call to next then reads one tr element of it as a row, with one value per
 * tc. Tables nested in a cell count neither as sheets nor as cell text. Between calls the reader
 * stays inside the open table, so next is only meaningful after open succeeded.
 */
#include "ZipReader.h"

// The tables of a Word document: each is a sheet named by its number, each row a row.
namespace {

class DocxReader : public ZipReader
{
public:
    explicit DocxReader(const QString &path)
        : ZipReader(path, QStringLiteral(".docx"), QStringLiteral("word/document.xml"))
    {
    }

    bool readContents(QString *error) override
    {
        // A table inside a cell belongs to its outer table: skipped with it.
        eachElement(QLatin1StringView("tbl"), [&] {
            // Skipping the whole element keeps a nested tbl from being visited, so m_tables counts
            // top-level tables only.
            ++m_tables;
            m_xml.skipCurrentElement();
        });
        if (m_xml.hasError()) {
            *error = QStringLiteral("%1 está dañado.").arg(m_path);
            return false;
        }
        if (m_tables == 0) {
            *error = QStringLiteral("%1 no tiene tablas.").arg(m_path);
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
        // An empty name means table 1. A name that is not a number gives 0 from toInt and is
        // refused.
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
            // depth rises at every tbl start, but n counts only when depth was 0. With wanted 2, a
            // first table holding one nested table takes depth 0→1→2→1→0 and n to 1. The next
            // top-level table makes n 2 and returns with the reader at its start.
            if (m_xml.isStartElement() && m_xml.name() == QLatin1String("tbl") && depth++ == 0
                && ++n == wanted)
                return true;
            if (m_xml.isEndElement() && m_xml.name() == QLatin1String("tbl"))
                --depth;
        }
        return !xmlFailed();
    }

    bool next(QVariantList &row) override
    {
        row.clear();
        // Table children other than rows (properties, grid) are skipped. The loop ends at the
        // table's end tag, which is where next starts returning false.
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
            // depth counts the elements open inside this paragraph. readElementText consumes a t
            // element through its end tag, hence the decrement. For <r><t>ab</t><tab/><t>c</t></r>
            // the text is ab, a tab, then c, and the paragraph's end tag brings depth to 0.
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
        // A cell whose single paragraph is empty gives null. Two empty paragraphs join to a
        // newline and stay text.
        return all.isEmpty() ? QVariant() : QVariant(all);
    }

    int m_tables = 0;
};

} // namespace

std::unique_ptr<ImportReader> openDocx(const QString &path, QString *error)
{
    return makeZipReader<DocxReader>(path, error);
}
