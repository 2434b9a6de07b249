#include "IniFile.h"

#include "PrivateFile.h"

#include <QFile>
#include <QRegularExpression>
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

namespace {

// A ';' after a blank starts a comment at the end of a value, as the README's examples write
// them ("Modo=1   ; 0 print dialog").
const QRegularExpression &inlineComment()
{
    static const QRegularExpression re(QStringLiteral("\\s;"));
    return re;
}

// The value a line of the file holds: between double quotes, whole (a password may hold ';'
// or blanks at its ends); otherwise what comes before an inline comment.
QString readValue(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.startsWith(u'"')) {
        // The closing quote is the last one followed by nothing but an inline comment.
        for (qsizetype close = text.lastIndexOf(u'"'); close > 0;
             close = text.lastIndexOf(u'"', close - 1)) {
            const QString rest = text.mid(close + 1).trimmed();
            if (rest.isEmpty() || rest.startsWith(u';'))
                return text.mid(1, close - 1);
        }
    }
    const qsizetype comment = text.indexOf(inlineComment());
    return comment < 0 ? text : text.left(comment).trimmed();
}

// How a value is written so that readValue gives it back as it is.
QString writtenValue(const QString &value)
{
    const bool quoted = value.startsWith(u'"') || value.contains(inlineComment())
                        || value != value.trimmed();
    return quoted ? u'"' + value + u'"' : value;
}

} // namespace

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
    m_readFailed = false;
    QFile f(m_path);
    if (!f.exists())
        return m_loaded = true;
    m_readFailed = true;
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
    // The parser would stop at a NUL byte and drop the rest of the file without a word.
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
        d->ini.Reset();
        if (error)
            *error = QStringLiteral(
                         "tiene un carácter nulo en la línea %1: el archivo está dañado. "
                         "Corríjalo o reemplácelo por una copia buena; el programa no "
                         "lo lee ni lo guarda así")
                         .arg(bytes.left(nul).count('\n') + 1);
        return false;
    }
    if (d->ini.LoadData(bytes.constData(), size_t(bytes.size())) < 0) {
        d->ini.Reset();
        if (error)
            *error = QStringLiteral("formato no válido");
        return false;
    }
    if (f.permissions().testAnyFlags(QFileDevice::ReadGroup | QFileDevice::ReadOther)
        && holdsPassword())
        qWarning().noquote() << QStringLiteral(
                                    "%1 guarda una contraseña y otros usuarios pueden leerlo; "
                                    "déjelo legible solo para su dueño (chmod 600).")
                                    .arg(m_path);
    m_readFailed = false;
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
    return d->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr)
           != nullptr;
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    const char *v = d->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(),
                                    nullptr);
    const QString text = v ? readValue(QString::fromUtf8(v)) : fallback;
    return hasLineBreak(text) ? fallback : text;
}

int IniFile::intValue(const QString &section, const QString &key, int fallback, int min,
                      int max) const
{
    bool ok = false;
    const int v = value(section, key).trimmed().toInt(&ok);
    return ok && v >= min && v <= max ? v : fallback;
}

bool IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    if (hasLineBreak(value))
        return false;
    d->ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(),
                    writtenValue(value).toUtf8().constData());
    return true;
}

bool IniFile::save(QString *error) const
{
    if (m_readFailed) {
        if (error)
            *error = QStringLiteral("el archivo no se pudo leer entero y no se guarda encima, para "
                                    "no perder lo que tiene");
        return false;
    }
    std::string out;
    if (d->ini.Save(out, false) < 0) {
        if (error)
            *error = QStringLiteral("no se pudo preparar el archivo");
        return false;
    }
    return privatefile::write(m_path, QByteArray::fromStdString(out), error);
}
