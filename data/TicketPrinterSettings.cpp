/*
 * Reads and writes the ticket printer's section of the settings file. Reading snaps the paper
 * width and code page to the allowed values. Writing leaves a file untouched when it never had the
 * section and the settings are still the defaults.
 */
#include "TicketPrinterSettings.h"

#include "IniFile.h"

QStringList TicketPrinterSettings::paginasDeCodigos()
{
    return {QStringLiteral("CP858"), QStringLiteral("CP850"), QStringLiteral("CP437"),
            QStringLiteral("WPC1252")};
}

TicketPrinterSettings TicketPrinterSettings::read(const IniFile &ini)
{
    TicketPrinterSettings s;
    s.modo = Modo(ini.intValue(kModo));
    s.destino = ini.value(kDestino).trimmed();
    // Only a stored 58 stays 58; every other value gives 80, so columnas() and puntos() always see
    // one of their two widths.
    s.papelMm = ini.intValue(kPapel) == 58 ? 58 : 80;
    const QString pagina = ini.value(kPaginaCodigos).trimmed().toUpper();
    // Trimmed and uppercased first, so " cp850" matches CP850. A name outside the list leaves the
    // struct's default page.
    if (paginasDeCodigos().contains(pagina))
        s.paginaCodigos = pagina;
    // Any value but 1 reads as no drawer.
    s.cajon = ini.intValue(kCajon) == 1;
    s.codigoQr = CodigoQr(ini.intValue(kCodigoQr));
    return s;
}

bool TicketPrinterSettings::write(IniFile &ini) const
{
    // A file that never had the section keeps the options' lines alone.
    if (*this == TicketPrinterSettings{} && !ini.contains(kModo.section, kModo.key))
        return true;
    const auto set = [&ini](const auto &k, const QString &value) {
        return ini.setValue(k.section, k.key, value);
    };
    // The && chain stops at the first setValue that returns false, so the keys after it are not
    // written.
    return set(kModo, QString::number(modo)) && set(kDestino, destino)
           && set(kPapel, QString::number(papelMm)) && set(kPaginaCodigos, paginaCodigos)
           && set(kCajon, cajon ? QStringLiteral("1") : QStringLiteral("0"))
           && set(kCodigoQr, QString::number(codigoQr));
}
