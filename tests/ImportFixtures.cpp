/*
 * Writes the fixture files that the import tests read. A spreadsheet is written by an external
 * helper program (TARVO_XLSX_FIXTURE), which gets one tab-separated line per row on its standard
 * input. Other spreadsheet kinds are converted from that file with ssconvert. Zip archives are
 * built with minizip, and a Word document is such an archive with two members. Every failure stops
 * the test program through qFatal.
 */
#include "ImportFixtures.h"

#include <minizip/zip.h>

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace fixtures {

void writeXlsx(const QString &path, const Rows &rows, const QString &sheet)
{
    // Removed first, so that a file left by an earlier run cannot pass the check that the helper
    // wrote it.
    QFile::remove(path);
    QByteArray input;
    for (const QVariantList &row : rows) {
        QByteArrayList cells;
        for (const QVariant &v : row) {
            // Each cell gets a prefix by kind: Formula{"=999+1", 1000} goes as "f:=999+1|1000",
            // the double 12.5 as "n:12.5", and a date as "d:" with its ISO text. Anything else
            // goes as plain text, so the string "0,99" stays text. Seventeen significant digits
            // let any double come back unchanged.
            if (v.userType() == qMetaTypeId<Formula>()) {
                const Formula f = v.value<Formula>();
                cells << "f:" + f.text.toUtf8() + '|' + QByteArray::number(f.value, 'g', 17);
            } else if (v.typeId() == QMetaType::Double) {
                cells << "n:" + QByteArray::number(v.toDouble(), 'g', 17);
            } else if (v.typeId() == QMetaType::QDate) {
                cells << "d:" + v.toDate().toString(Qt::ISODate).toUtf8();
            } else {
                cells << v.toString().toUtf8();
            }
        }
        input += cells.join('\t') + '\n';
    }
    QProcess p;
    p.start(QStringLiteral(TARVO_XLSX_FIXTURE), {path, sheet});
    p.write(input);
    p.closeWriteChannel();
    // The wait is one minute. A missing file counts as a failure even when the exit code is 0.
    if (!p.waitForFinished(60000) || p.exitCode() != 0 || !QFile::exists(path))
        qFatal("cannot write %s", qPrintable(path));
}

void convertXlsx(const QString &xlsx, const QString &target)
{
    // Removed first for the same reason as in writeXlsx: only a file written by this run passes
    // the check.
    QFile::remove(target);
    QProcess p;
    p.start(QStringLiteral("ssconvert"), {xlsx, target});
    if (!p.waitForFinished(60000) || p.exitCode() != 0 || !QFile::exists(target))
        qFatal("ssconvert failed: %s", p.readAllStandardError().constData());
}

namespace {

void add(zipFile zip, const QString &name, const QByteArray &bytes)
{
    // Each member is deflated at the default level. The first of the three steps that fails aborts
    // the program.
    if (zipOpenNewFileInZip(zip, name.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0,
                            nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION)
            != ZIP_OK
        || zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) != ZIP_OK
        || zipCloseFileInZip(zip) != ZIP_OK)
        qFatal("cannot write %s", qPrintable(name));
}

QString escaped(const QString &s)
{
    // Escapes &, <, > and " so that cell text such as Ñandú café "especial" stays well-formed XML.
    return s.toHtmlEscaped();
}

} // namespace

void writeZip(const QString &path, const QList<std::pair<QString, QByteArray>> &members)
{
    QFile::remove(path);
    // APPEND_STATUS_CREATE starts a new archive. The path is encoded for the file system.
    zipFile zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        qFatal("cannot create %s", qPrintable(path));
    for (const auto &[name, bytes] : members)
        add(zip, name, bytes);
    if (zipClose(zip, nullptr) != ZIP_OK)
        qFatal("cannot close %s", qPrintable(path));
}

void writeDocx(const QString &path, const QList<Rows> &tables)
{
    // These content types declare the .xml parts and the main document part. Together with
    // word/document.xml, that is all the package holds.
    const QByteArray types =
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
    QString body = QStringLiteral("<w:p><w:r><w:t>Lista de precios</w:t></w:r></w:p>");
    for (const Rows &rows : tables) {
        body += QStringLiteral("<w:tbl>");
        for (const QVariantList &row : rows) {
            body += QStringLiteral("<w:tr>");
            for (const QVariant &cell : row) {
                // Each cell is its value as text, in one paragraph of its own; a double 12.5
                // becomes "12.5".
                body += QStringLiteral("<w:tc><w:p><w:r><w:t>%1</w:t></w:r></w:p></w:tc>")
                            .arg(escaped(cell.toString()));
            }
            body += QStringLiteral("</w:tr>");
        }
        // A paragraph follows each table, so there is one between consecutive tables.
        body += QStringLiteral("</w:tbl><w:p/>");
    }
    const QByteArray document =
        (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\""
                        "http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>")
         + body + QStringLiteral("</w:body></w:document>"))
            .toUtf8();
    writeZip(path, {{QStringLiteral("[Content_Types].xml"), types},
                    {QStringLiteral("word/document.xml"), document}});
}

} // namespace fixtures
