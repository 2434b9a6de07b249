#pragma once

#include "Decimal.h"
#include "IniFile.h"

#include <QString>

#include <optional>

// Electronic invoicing on this register, kept in section "FacturaElectronica" of the settings
// file (one per register: each register is its own point of sale). Nothing secret is kept here:
// the private key and the certificate are files of the data folder (keyFile, certificateFile).
struct FiscalSettings
{
    static inline const QString kSection = QStringLiteral("FacturaElectronica");
    enum Entorno { Homologacion = 0, Produccion = 1 };
    // The keys of the section, with their defaults and ranges. An empty address reads as the
    // authority's for the environment.
    static inline const IniNumberKey kActiva{kSection, QStringLiteral("Activa"), 0, 0, 1};
    static inline const IniNumberKey kEntorno{kSection, QStringLiteral("Entorno"), Homologacion,
                                              Homologacion, Produccion};
    static inline const IniKey kUrlWsaa{kSection, QStringLiteral("UrlWsaa"), QString()};
    static inline const IniKey kUrlWsfe{kSection, QStringLiteral("UrlWsfe"), QString()};
    static inline const IniNumberKey kPuntoDeVenta{kSection, QStringLiteral("PuntoDeVenta"), 1, 1,
                                                   99999};
    // The total above which the authority refuses a document to a final consumer who is not
    // identified (it changes the amount from time to time): "150000,00"; empty, no limit.
    static inline const IniKey kLimiteConsumidorFinal{
        kSection, QStringLiteral("LimiteConsumidorFinal"), QString()};

    bool activa = kActiva.fallback == 1;
    Entorno entorno = Entorno(kEntorno.fallback);
    QString urlWsaa = defaultWsaa(entorno);
    QString urlWsfe = defaultWsfe(entorno);
    int puntoDeVenta = kPuntoDeVenta.fallback;
    std::optional<Money> limiteConsumidorFinal;

    // The authority's addresses of each environment.
    static QString defaultWsaa(Entorno entorno);
    static QString defaultWsfe(Entorno entorno);

    // Absent keys keep the defaults; values out of range read as the default.
    static FiscalSettings read(const IniFile &ini);
    // False, writing nothing more, when a value holds a line break.
    bool write(IniFile &ini) const;
    // A Spanish sentence saying what is wrong with the addresses (each must be https), or empty.
    QString error() const;

    // Files of the data folder: the shop's private key (0600) and the authority's certificate.
    static QString keyFile();
    static QString certificateFile();
    // The access ticket kept per CUIT and environment (0600).
    static QString ticketFile(const QString &cuit, Entorno entorno);
    // The authority's tables as "Probar conexión" last read them (AuthorityTables).
    static QString tablesFile(Entorno entorno);

    bool operator==(const FiscalSettings &) const = default;
};
