#pragma once

#include "ImportReader.h"

#include <minizip/unzip.h>

#include <QFile>
#include <QXmlStreamReader>

// .xlsx, .ods and .docx are zip archives of XML, read as streams. What their readers share.

// The largest sheet the office programs make: a cell past these is not from a sound file, and a
// few bytes repeating a row or a cell that far must not fill the memory or take hours.
inline constexpr int kMaxColumns = 16'384;
inline constexpr qint64 kMaxRows = 1'048'576;

// One member of the archive, open for streaming. The archive handle belongs to the reader.
class ZipMember : public QIODevice
{
public:
    explicit ZipMember(const unzFile *zip)
        : m_zip(zip)
    {
    }
    ~ZipMember() override { close(); }

    bool openMember(const QString &name)
    {
        close();
        if (!*m_zip || unzLocateFile(*m_zip, name.toUtf8().constData(), 1) != UNZ_OK
            || unzOpenCurrentFile(*m_zip) != UNZ_OK)
            return false;
        return QIODevice::open(QIODevice::ReadOnly);
    }
    void close() override
    {
        if (isOpen())
            unzCloseCurrentFile(*m_zip);
        QIODevice::close();
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const int n = unzReadCurrentFile(*m_zip, data, unsigned(qMin<qint64>(maxSize, 1 << 20)));
        return n < 0 ? -1 : n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const unzFile *m_zip;
};

// A reader of one kind of archive: what its files are called (".xlsx") and the member that
// every such archive has, streamed first.
class ZipReader : public ImportReader
{
public:
    ZipReader(const QString &path, const QString &what, const QString &firstMember)
        : m_what(what)
        , m_firstMember(firstMember)
        , m_path(path)
        , m_member(&m_zip)
    {
    }
    ~ZipReader() override
    {
        m_member.close();
        if (m_zip)
            unzClose(m_zip);
    }

    // Opens the archive, checks it is of this kind and reads its list of sheets.
    bool load(QString *error)
    {
        if (!openArchive(error))
            return false;
        if (!openXml(m_firstMember)) {
            *error = m_error;
            return false;
        }
        return readContents(error);
    }
    qint64 rowNumber() const override { return m_row; }
    QStringList sheets() const override { return m_sheets; }

protected:
    // The position of the named sheet (the first for an empty name); -1, with error(), if none.
    qsizetype sheetIndex(const QString &sheet)
    {
        m_row = 0;
        return findSheet(m_sheets, sheet);
    }
    // The book has sheets and its XML was read whole; else the reason in *error.
    bool hasSheets(QString *error)
    {
        if (!m_xml.hasError() && !m_sheets.isEmpty())
            return true;
        *error = QStringLiteral("%1 está dañado: no tiene hojas.").arg(m_path);
        return false;
    }

    // Reads what the book holds (its sheets, shared strings...), the first member streaming.
    virtual bool readContents(QString *error) = 0;

    // Starts streaming a member of the archive. The reason an earlier one was missing is
    // forgotten: the book's optional members (shared strings, styles) may well be missing.
    bool openXml(const QString &name)
    {
        if (!m_member.openMember(name)) {
            m_error = QStringLiteral("Falta %1 dentro del archivo: está dañado.").arg(name);
            return false;
        }
        m_error.clear();
        m_xml.setDevice(&m_member);
        return true;
    }
    // Runs f at each start of an element of that name, to the end of the member (or of what f
    // skips with skipCurrentElement: the elements nested in one are then not visited).
    template <class F>
    void eachElement(QLatin1StringView name, F f)
    {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement() && m_xml.name() == name)
                f();
        }
    }
    bool xmlFailed()
    {
        if (!m_xml.hasError())
            return false;
        m_error = QStringLiteral("Fila %1: el archivo está dañado (%2).")
                      .arg(m_row + 1)
                      .arg(m_xml.errorString());
        return true;
    }

private:
    bool openArchive(QString *error)
    {
        m_zip = unzOpen64(QFile::encodeName(m_path).constData());
        if (!m_zip) {
            QFile f(m_path);
            // Office keeps a file protected by password in an OLE container, as the old formats.
            const bool ole = f.open(QIODevice::ReadOnly)
                             && f.read(8) == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
            *error =
                ole ? QStringLiteral("%1 está protegido con contraseña o es de un formato anterior "
                                     "(no %2).")
                          .arg(m_path, m_what)
                    : QStringLiteral("%1 no es un archivo %2 o está dañado.").arg(m_path, m_what);
            return false;
        }
        if (unzLocateFile(m_zip, m_firstMember.toUtf8().constData(), 1) != UNZ_OK) {
            // An encrypted Office file is not a zip at all; a zip without this member is another kind.
            *error = QStringLiteral("%1 no es un archivo %2.").arg(m_path, m_what);
            return false;
        }
        return true;
    }

    QString m_what;
    QString m_firstMember;

protected:
    QString m_path;
    unzFile m_zip = nullptr;
    ZipMember m_member;
    QXmlStreamReader m_xml;
    QStringList m_sheets;
    qint64 m_row = 0;
};

template <class Reader>
std::unique_ptr<ImportReader> makeZipReader(const QString &path, QString *error)
{
    auto r = std::make_unique<Reader>(path);
    return r->load(error) ? std::move(r) : nullptr;
}
