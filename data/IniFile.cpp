#include "IniFile.h"

#include "PrivateFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QtDebug>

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
    m_loaded = false;
    QFile f(m_path);
    if (!f.exists())
        return m_loaded = true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QByteArray bytes = f.readAll();
    // Text with a byte-order mark (UTF-16 or UTF-8) is handed to the parser as plain UTF-8.
    const auto enc = QStringConverter::encodingForData(bytes);
    if (enc == QStringConverter::Utf16LE || enc == QStringConverter::Utf16BE) {
        QStringDecoder decode(*enc);
        bytes = QString(decode(bytes)).toUtf8();
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    if (d->ini.LoadData(bytes.constData(), size_t(bytes.size())) < 0) {
        if (error)
            *error = QStringLiteral("formato no válido");
        return false;
    }
    if (f.permissions().testAnyFlags(QFileDevice::ReadGroup | QFileDevice::ReadOther) && holdsPassword())
        qWarning().noquote() << QStringLiteral("%1 guarda una contraseña y otros usuarios pueden leerlo; "
                                               "déjelo legible solo para su dueño (chmod 600).")
                                    .arg(m_path);
    return m_loaded = true;
}

bool IniFile::holdsPassword() const
{
    CSimpleIniA::TNamesDepend sections;
    d->ini.GetAllSections(sections);
    for (const auto &section : sections) {
        for (const char *key : {"Password", "Clave"}) {
            const char *v = d->ini.GetValue(section.pItem, key, nullptr);
            if (v && *v)
                return true;
        }
    }
    return false;
}

bool IniFile::hasLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return d->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr) != nullptr;
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    const char *v = d->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    const QString text = v ? QString::fromUtf8(v) : fallback;
    return hasLineBreak(text) ? fallback : text;
}

int IniFile::intValue(const QString &section, const QString &key, int fallback, int min, int max) const
{
    bool ok = false;
    const int v = value(section, key).trimmed().toInt(&ok);
    return ok && v >= min && v <= max ? v : fallback;
}

bool IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    if (hasLineBreak(value))
        return false;
    d->ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(), value.toUtf8().constData());
    return true;
}

bool IniFile::save(QString *error) const
{
    std::string out;
    if (d->ini.Save(out, false) < 0) {
        if (error)
            *error = QStringLiteral("no se pudo preparar el archivo");
        return false;
    }
    return privatefile::write(m_path, QByteArray::fromStdString(out), error);
}
