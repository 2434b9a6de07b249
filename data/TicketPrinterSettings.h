#pragma once

#include "IniFile.h"

#include <QString>
#include <QStringList>

// Where and how tickets print, kept in section "ImpresoraTickets" of the settings file. By default
// tickets go through the system's print dialog; the direct mode sends ESC/POS commands to a
// thermal printer, to a CUPS queue (by name) or to a network printer ("host:port").
struct TicketPrinterSettings
{
    static inline const QString kSection = QStringLiteral("ImpresoraTickets");
    enum Modo { DialogoSistema = 0, EscPosDirecta = 1 };
    // The keys of the section, with their defaults and ranges.
    static inline const IniNumberKey kModo{kSection, QStringLiteral("Modo"), DialogoSistema,
                                           DialogoSistema, EscPosDirecta};
    static inline const IniKey kDestino{kSection, QStringLiteral("Destino"), QString()};
    // Any other width in range reads as 80.
    static inline const IniNumberKey kPapel{kSection, QStringLiteral("Papel"), 80, 0, 1000};
    // One of paginasDeCodigos(), in any case.
    static inline const IniKey kPaginaCodigos{kSection, QStringLiteral("PaginaCodigos"),
                                              QStringLiteral("CP858")};
    static inline const IniNumberKey kCajon{kSection, QStringLiteral("Cajon"), 0, 0, 1};
    // How the fiscal QR code prints: the printer's own QR command, or as an image for printers
    // that lack it.
    enum CodigoQr { QrComando = 0, QrImagen = 1 };
    static inline const IniNumberKey kCodigoQr{kSection, QStringLiteral("CodigoQR"), QrComando,
                                               QrComando, QrImagen};

    Modo modo = Modo(kModo.fallback);
    QString destino = kDestino.fallback; // a CUPS queue name or host:port; empty: the default queue
    int papelMm = kPapel.fallback;       // 58 or 80
    QString paginaCodigos = kPaginaCodigos.fallback;
    bool cajon = kCajon.fallback == 1; // the printer drives a cash drawer
    CodigoQr codigoQr = CodigoQr(kCodigoQr.fallback);

    // Characters per line in the printer's normal font.
    int columnas() const { return columnasDe(papelMm); }
    static int columnasDe(int papelMm) { return papelMm == 58 ? 32 : 48; }
    // Printable width in dots at 203 dpi.
    int puntos() const { return papelMm == 58 ? 384 : 576; }
    bool escPos() const { return modo == EscPosDirecta; }
    // A drawer hangs on the printer and the program drives it.
    bool abreCajon() const { return escPos() && cajon; }

    // The code pages the printer is told to use, in the order the options window lists them.
    static QStringList paginasDeCodigos();

    // Absent keys keep the defaults; values out of range read as the default.
    static TicketPrinterSettings read(const IniFile &ini);
    // Nothing is written while the settings are the defaults and the file has no such section.
    // False, writing nothing more, when a value holds a line break.
    bool write(IniFile &ini) const;

    bool operator==(const TicketPrinterSettings &) const = default;
};
