#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// The rows of one sheet (or table) of a file to import, read one at a time so that a file of a
// million rows never sits in memory. A cell is a QString, a double (numbers as the file holds
// them, a formula's cached result), a bool, a QDate/QDateTime, or null for an empty cell.
class ImportReader
{
public:
    enum class Kind { Xls, Xlsx, Ods, Docx, Csv, Fixed, Access };

    // How text files are read.
    struct TextOptions
    {
        QChar separator = u';';
        QString encoding = QStringLiteral("UTF-8"); // or "Windows-1252"
    };

    virtual ~ImportReader() = default;

    // Names of the sheets or tables (a .docx's tables are "1", "2"...; a text file has one, "").
    virtual QStringList sheets() const = 0;
    // Starts reading the named sheet (the first one for an empty name). False with error().
    virtual bool open(const QString &sheet) = 0;
    // The names of the columns when the source has them (Access), else empty.
    virtual QStringList columnNames() const { return {}; }
    // The next row; false at the end, or on a damaged file (error() then says why).
    virtual bool next(QVariantList &row) = 0;
    // The file's number of the row last read, counting from 1.
    virtual qint64 rowNumber() const = 0;
    const QString &error() const { return m_error; }

    // The reader for a file of the given kind; nullptr with the reason in *error when the file
    // cannot be opened as that kind (missing, damaged, protected by password, another kind).
    static std::unique_ptr<ImportReader> open(Kind kind, const QString &path,
                                              const TextOptions &text, QString *error);
    static std::optional<Kind> kindFromName(const QString &name);
    static QString kindName(Kind kind);

protected:
    // The position of the named sheet among sheets (the first for an empty name); -1, with
    // error(), when there is none.
    qsizetype findSheet(const QStringList &sheets, const QString &sheet)
    {
        const qsizetype i = sheet.isEmpty() ? 0 : sheets.indexOf(sheet);
        if (i < 0)
            m_error = QStringLiteral("El libro no tiene la hoja «%1».").arg(sheet);
        return i;
    }

    QString m_error;
};

// The readers, one per kind (made by ImportReader::open).
std::unique_ptr<ImportReader> openCsv(const QString &path, const ImportReader::TextOptions &o,
                                      QString *error);
std::unique_ptr<ImportReader> openFixed(const QString &path, const ImportReader::TextOptions &o,
                                        QString *error);
std::unique_ptr<ImportReader> openXlsx(const QString &path, QString *error);
std::unique_ptr<ImportReader> openOds(const QString &path, QString *error);
std::unique_ptr<ImportReader> openDocx(const QString &path, QString *error);
std::unique_ptr<ImportReader> openXls(const QString &path, QString *error);
std::unique_ptr<ImportReader> openAccess(const QString &path, QString *error);
