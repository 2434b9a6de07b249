// The settings file as anyone may have edited it: reading it never fails badly, one it refuses is
// never written over, the options read from it and saved read back the same, and saving them keeps
// what the other sections held.
#include "FuzzSupport.h"
#include "IniFile.h"
#include "Options.h"

namespace {

bool sameOptions(const Options &a, const Options &b)
{
    return a.iva() == b.iva() && a.tipoImpresora() == b.tipoImpresora() && a.puerto() == b.puerto()
           && a.marca() == b.marca() && a.cliente() == b.cliente() && a.estilo() == b.estilo()
           && a.vista() == b.vista() && a.prefijoUnidades() == b.prefijoUnidades()
           && a.prefijoPeso() == b.prefijoPeso();
}

// What the start-up reads besides the options.
QStringList otherSettings(const QString &path)
{
    IniFile ini(path);
    fuzz::check(ini.load());
    return {ini.value(QStringLiteral("Database"), QStringLiteral("Path")),
            ini.value(QStringLiteral("Database"), QStringLiteral("Server")),
            ini.value(QStringLiteral("Login"), QStringLiteral("Usuario"), QStringLiteral("ADM")),
            QString::number(
                ini.intValue(QStringLiteral("Inicio"), QStringLiteral("EsperaSplash"), 5, 0, 30))};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::writeInput(QStringLiteral("Tarvo.ini"), data, size);
    if (IniFile refused(path); !refused.load()) {
        // A file not read whole is never written over.
        refused.setValue(QStringLiteral("Config"), QStringLiteral("Eiva.Text"),
                         QStringLiteral("21"));
        fuzz::check(!refused.save());
        QFile f(path);
        fuzz::check(f.open(QIODevice::ReadOnly)
                    && f.readAll()
                           == QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        return 0;
    }
    const QStringList others = otherSettings(path);
    IniFile file(path);
    Options read(file);
    fuzz::check(read.load());
    fuzz::check(read.save());
    IniFile fileAgain(path);
    Options again(fileAgain);
    fuzz::check(again.load());
    fuzz::check(sameOptions(read, again));
    fuzz::check(otherSettings(path) == others);
    return 0;
}
