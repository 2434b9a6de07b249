#include "TicketPrinterSettings.h"

#include "IniFile.h"

namespace {

const QString kModo = QStringLiteral("Modo");
const QString kDestino = QStringLiteral("Destino");
const QString kPapel = QStringLiteral("Papel");
const QString kPagina = QStringLiteral("PaginaCodigos");
const QString kCajon = QStringLiteral("Cajon");

} // namespace

QStringList TicketPrinterSettings::paginasDeCodigos()
{
    return {QStringLiteral("CP858"), QStringLiteral("CP850"), QStringLiteral("CP437"),
            QStringLiteral("WPC1252")};
}

TicketPrinterSettings TicketPrinterSettings::read(const IniFile &ini)
{
    TicketPrinterSettings s;
    const QString &sec = kSection;
    s.modo = Modo(ini.intValue(sec, kModo, DialogoSistema, DialogoSistema, EscPosDirecta));
    s.destino = ini.value(sec, kDestino).trimmed();
    const int papel = ini.intValue(sec, kPapel, 80, 0, 1000);
    s.papelMm = papel == 58 ? 58 : 80;
    const QString pagina = ini.value(sec, kPagina).trimmed().toUpper();
    if (paginasDeCodigos().contains(pagina))
        s.paginaCodigos = pagina;
    s.cajon = ini.intValue(sec, kCajon, 0, 0, 1) == 1;
    return s;
}

bool TicketPrinterSettings::write(IniFile &ini) const
{
    const QString &sec = kSection;
    // A file that never had the section keeps the options' lines alone.
    if (*this == TicketPrinterSettings{} && !ini.contains(sec, kModo))
        return true;
    return ini.setValue(sec, kModo, QString::number(modo))
           && ini.setValue(sec, kDestino, destino)
           && ini.setValue(sec, kPapel, QString::number(papelMm))
           && ini.setValue(sec, kPagina, paginaCodigos)
           && ini.setValue(sec, kCajon, cajon ? QStringLiteral("1") : QStringLiteral("0"));
}
