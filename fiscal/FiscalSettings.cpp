/*
 * Reads and writes this register's electronic-invoicing settings, checks them, and names the
 * data-folder files that go with them. read fills in the authority's address for the environment
 * whenever a stored address is blank, so a blank address follows a change of environment. write
 * stores each value back in the one section and stops at the first value the file refuses. error
 * checks what reading leaves open: that both addresses are https with a host, and that the point
 * of sale is within its range.
 */
#include "FiscalSettings.h"

#include "AppPaths.h"

#include <QLocale>
#include <QUrl>

QString FiscalSettings::defaultWsaa(Entorno entorno)
{
    return entorno == Produccion
               ? QStringLiteral("https://wsaa.afip.gov.ar/ws/services/LoginCms")
               : QStringLiteral("https://wsaahomo.afip.gov.ar/ws/services/LoginCms");
}

QString FiscalSettings::defaultWsfe(Entorno entorno)
{
    return entorno == Produccion
               ? QStringLiteral("https://servicios1.afip.gov.ar/wsfev1/service.asmx")
               : QStringLiteral("https://wswhomo.afip.gov.ar/wsfev1/service.asmx");
}

FiscalSettings FiscalSettings::read(const IniFile &ini)
{
    FiscalSettings s;
    s.activa = ini.intValue(kActiva) == 1;
    s.entorno = Entorno(ini.intValue(kEntorno));
    const QString wsaa = ini.value(kUrlWsaa).trimmed();
    const QString wsfe = ini.value(kUrlWsfe).trimmed();
    // The default is chosen after the environment has been read, so a blank address under
    // Produccion becomes the production address and not the homologation one.
    s.urlWsaa = wsaa.isEmpty() ? defaultWsaa(s.entorno) : wsaa;
    s.urlWsfe = wsfe.isEmpty() ? defaultWsfe(s.entorno) : wsfe;
    s.puntoDeVenta = ini.intValue(kPuntoDeVenta);
    // Written with a comma or a point; a value that is no amount, or not above zero, sets none.
    const QString limit = ini.value(kLimiteConsumidorFinal).trimmed();
    // The local form ("150.000,00") is tried first, then the C form ("150000.00"), so a limit
    // stored either way reads back as the same amount.
    std::optional<Money> amount = Money::parse(limit,
                                               QLocale(QLocale::Spanish, QLocale::Argentina));
    if (!amount)
        amount = Money::parse(limit, QLocale::c());
    // Zero or a negative limit leaves limiteConsumidorFinal empty, which means no limit at all.
    if (amount && *amount > Money())
        s.limiteConsumidorFinal = amount;
    return s;
}

bool FiscalSettings::write(IniFile &ini) const
{
    const auto set = [&ini](const auto &k, const QString &value) {
        return ini.setValue(k.section, k.key, value);
    };
    // No limit is written as an empty value, which read turns back into none; a limit is always
    // written in the C form.
    return set(kActiva, activa ? QStringLiteral("1") : QStringLiteral("0"))
           && set(kEntorno, QString::number(entorno)) && set(kUrlWsaa, urlWsaa.trimmed())
           && set(kUrlWsfe, urlWsfe.trimmed()) && set(kPuntoDeVenta, QString::number(puntoDeVenta))
           && set(kLimiteConsumidorFinal, limiteConsumidorFinal
                                              ? limiteConsumidorFinal->toString(QLocale::c())
                                              : QString());
}

QString FiscalSettings::error() const
{
    const auto wrong = [](const QString &address) {
        const QUrl url(address.trimmed(), QUrl::StrictMode);
        return !url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty();
    };
    if (wrong(urlWsaa))
        return QStringLiteral("La dirección del servicio de autenticación (WSAA) debe ser una "
                              "dirección https válida.");
    if (wrong(urlWsfe))
        return QStringLiteral("La dirección del servicio de facturación (WSFE) debe ser una "
                              "dirección https válida.");
    if (puntoDeVenta < kPuntoDeVenta.min || puntoDeVenta > kPuntoDeVenta.max)
        return QStringLiteral("El punto de venta debe ser un número de 1 a 99999.");
    return {};
}

QString FiscalSettings::keyFile()
{
    return AppPaths::filePath(QStringLiteral("fiscal.key"));
}

QString FiscalSettings::certificateFile()
{
    return AppPaths::filePath(QStringLiteral("fiscal.crt"));
}

QString FiscalSettings::tablesFile(Entorno entorno)
{
    // The environment's number goes into the name, arca-tablas-0.json or arca-tablas-1.json, so
    // the tables of one environment are never read for the other.
    return AppPaths::filePath(QStringLiteral("arca-tablas-%1.json").arg(entorno));
}

QString FiscalSettings::ticketFile(const QString &cuit, Entorno entorno)
{
    // Digits only: the name never leaves the data folder whatever the stored CUIT holds.
    QString digits;
    // Dashes and spaces are dropped, so a CUIT stored with or without dashes names the same
    // ticket, "wsaa-<digits>-1.ta" in production.
    for (const QChar c : cuit) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return AppPaths::filePath(QStringLiteral("wsaa-%1-%2.ta").arg(digits).arg(entorno));
}
