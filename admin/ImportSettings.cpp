/*
 * Reads and writes an import's settings as an INI file. Its [Importar] section holds the scalar
 * keys, and its [Columnas] section maps article columns to where their values lie in the source.
 * load parses with SimpleIni, checks the keys in a fixed order and stops at the first bad one with
 * a Spanish reason in *error. save writes the same keys in the format load reads.
 */
#include "ImportSettings.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

// Text is kept as UTF-8 bytes; Qt does the conversions.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace {

QString valueOf(const CSimpleIniA &ini, const char *section, const char *key,
                const QString &fallback)
{
    // A missing key gives the fallback, while a key present with no value gives an empty text.
    const char *v = ini.GetValue(section, key, nullptr);
    if (!v)
        return fallback;
    QString text = QString::fromUtf8(v);
    // An inline comment starts at a ";" after a blank, so "SeparadorCampos=;" keeps its value.
    static const QRegularExpression comment(QStringLiteral("[ \\t]+;.*$"));
    // For example, "Hoja=Precios ; lista" reads as Precios.
    text.remove(comment);
    return text.trimmed();
}

bool isTrue(const QString &v)
{
    // Only 1, si and true, in any case, count as true. Any other text, an empty one included, is
    // false.
    return v == QLatin1String("1") || v.compare(QLatin1String("si"), Qt::CaseInsensitive) == 0
           || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool ImportSettings::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("No se pudo leer %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // The SimpleIni arguments mean UTF-8 data, no repeated keys and no multi-line values.
    CSimpleIniA ini(true, false, false);
    if (ini.LoadData(bytes.constData(), size_t(bytes.size())) < 0) {
        *error = QStringLiteral("%1 no es un archivo de ajustes válido.").arg(path);
        return false;
    }
    const auto get = [&](const char *key, const QString &fallback) {
        return valueOf(ini, "Importar", key, fallback);
    };
    const auto kind = ImportReader::kindFromName(get("Tipo", QString()));
    if (!kind) {
        *error = QStringLiteral("Tipo=%1: use xls, xlsx, ods, docx, csv, fijo o access.")
                     .arg(get("Tipo", QString()));
        return false;
    }
    // Each member is overwritten as soon as its key passes. A load that fails at a later key
    // therefore leaves the earlier members already changed.
    tipo = *kind;
    hoja = get("Hoja", QString());
    bool ok = false;
    // FilaInicial defaults to 1. Zero, a negative number or a non-number is refused.
    filaInicial = get("FilaInicial", QStringLiteral("1")).toInt(&ok);
    if (!ok || filaInicial < 1) {
        *error = QStringLiteral("FilaInicial debe ser un número desde 1.");
        return false;
    }
    const QString decimal = get("SeparadorDecimal", QStringLiteral(","));
    if (decimal != QLatin1String(",") && decimal != QLatin1String(".")) {
        *error = QStringLiteral("SeparadorDecimal debe ser , o .");
        return false;
    }
    separadorDecimal = decimal.at(0);
    const QString campos = get("SeparadorCampos", QStringLiteral(";"));
    // tab in any case, or the two characters backslash and t, mean a tab character. The default ;
    // survives valueOf because no blank precedes it.
    if (campos.compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0
        || campos == QLatin1String("\\t"))
        separadorCampos = u'\t';
    else if (campos == QLatin1String(",") || campos == QLatin1String(";"))
        separadorCampos = campos.at(0);
    else {
        *error = QStringLiteral("SeparadorCampos debe ser , ; o tab.");
        return false;
    }
    codificacion = get("Codificacion", QStringLiteral("UTF-8"));
    // The comparison ignores case, but the value is stored as written, so utf-8 stays lowercase.
    if (codificacion.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0
        && codificacion.compare(QLatin1String("Windows-1252"), Qt::CaseInsensitive) != 0) {
        *error = QStringLiteral("Codificacion debe ser UTF-8 o Windows-1252.");
        return false;
    }
    // These three fall back to the members' current values, so a missing key keeps what the object
    // held. The keys above instead reset to fixed defaults.
    textoVerdadero = get("TextoVerdadero", textoVerdadero);
    textoFalso = get("TextoFalso", textoFalso);
    textoNulo = get("TextoNulo", textoNulo);
    registrarErrores = isTrue(get("RegistrarErrores", QStringLiteral("0")));
    actualizar = isTrue(get("Actualizar", QStringLiteral("0")));
    columnas.clear();
    CSimpleIniA::TNamesDepend keys;
    ini.GetAllKeys("Columnas", keys);
    // GetAllKeys lists keys in its map's order, not in file order. Sorting by LoadOrder gives
    // columnas the file's order.
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    for (const auto &k : keys) {
        const QString where = valueOf(ini, "Columnas", k.pItem, QString());
        if (!where.isEmpty())
            columnas.append({QString::fromUtf8(k.pItem).trimmed().toUpper(), where});
    }
    return true;
}

bool ImportSettings::save(const QString &path, QString *error) const
{
    QString text = QStringLiteral("[Importar]\n");
    const auto put = [&](const char *key, const QString &value) {
        text += QLatin1String(key) + u'=' + value + u'\n';
    };
    put("Tipo", ImportReader::kindName(tipo));
    put("Hoja", hoja);
    put("FilaInicial", QString::number(filaInicial));
    put("SeparadorDecimal", separadorDecimal);
    // A tab is written as the word tab, which load reads back as a tab.
    put("SeparadorCampos",
        separadorCampos == u'\t' ? QStringLiteral("tab") : QString(separadorCampos));
    put("Codificacion", codificacion);
    put("TextoVerdadero", textoVerdadero);
    put("TextoFalso", textoFalso);
    put("TextoNulo", textoNulo);
    put("RegistrarErrores", registrarErrores ? QStringLiteral("1") : QStringLiteral("0"));
    put("Actualizar", actualizar ? QStringLiteral("1") : QStringLiteral("0"));
    text += QStringLiteral("[Columnas]\n");
    for (const auto &[column, where] : columnas)
        text += column + u'=' + where + u'\n';
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed save
    // leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(text.toUtf8()) < 0
        || !file.commit()) {
        *error = QStringLiteral("No se pudo guardar %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
