#include "IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

// Text is kept as UTF-8 bytes; Qt does the conversions.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

struct IniFile::Impl
{
    // Case-insensitive keys and sections, text kept as UTF-8.
    CSimpleIniA ini{true, false, false};
    Impl() { ini.SetSpaces(false); }
};

IniFile::IniFile(QString path)
    : m_path(std::move(path))
    , d(std::make_unique<Impl>())
{
}

IniFile::~IniFile() = default;

bool IniFile::load(QString *error)
{
    d->ini.Reset();
    QFile f(m_path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QByteArray bytes = f.readAll();
    // UTF-16 with a byte-order mark is converted to UTF-8 for the parser; a UTF-8 mark is
    // skipped by the parser itself.
    const auto enc = QStringConverter::encodingForData(bytes);
    if (enc == QStringConverter::Utf16LE || enc == QStringConverter::Utf16BE) {
        QStringDecoder decode(*enc);
        bytes = QString(decode(bytes)).toUtf8();
    }
    if (d->ini.LoadData(bytes.constData(), size_t(bytes.size())) < 0) {
        if (error)
            *error = QStringLiteral("formato no válido");
        return false;
    }
    return true;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return d->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr) != nullptr;
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    const char *v = d->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    return v ? QString::fromUtf8(v) : fallback;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    d->ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(), value.toUtf8().constData());
}

bool IniFile::save(QString *error) const
{
    std::string out;
    if (d->ini.Save(out, false) < 0) {
        if (error)
            *error = QStringLiteral("no se pudo preparar el archivo");
        return false;
    }
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out.data(), qint64(out.size())) != qint64(out.size())
        || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}
