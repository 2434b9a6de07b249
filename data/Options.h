#pragma once

#include "TicketPrinterSettings.h"

#include <QObject>
#include <QString>

class IniFile;

// The general options of the program, kept in section "Config" of the settings file. The options
// window edits this object live, so the rest of the program (the counter's scale prefixes, the
// main window's view on activation) always reads the current values, saved or not.
//
// The choices (printer type, brand, style, view) are item indexes from 0; -1 means no item.
// Changing a choice emits its signal, exactly as a user's click would; so does load() for every
// choice that differs from its current value (connect the signals before calling load()).
class Options : public QObject
{
    Q_OBJECT

public:
    static inline const QString kSection = QStringLiteral("Config");
    // Number of items of each choice.
    static constexpr int kTiposImpresora = 2;
    static constexpr int kMarcas = 3;
    static constexpr int kEstilos = 3;
    static constexpr int kVistas = 3;
    enum Estilo { EstiloWindows, EstiloRubi, EstiloAqua };
    enum Vista { VistaFotos, VistaTactil, VistaLogo };
    static constexpr double kPuertoInicial = 1;

    // file: the program's settings file, which outlives this object; nothing is read yet: every
    // option holds its default.
    explicit Options(IniFile &file, QObject *parent = nullptr);

    const QString &path() const;

    // Takes the settings from the file as it was read; an absent key leaves its option as
    // it is. Index rules: not a whole number reads as 0, below -1 as -1, past the last item as
    // the last. A port that is not a number reads as 0, "nan" or "inf" as the initial port.
    void read();
    // Reads the file again from disk, then read(). A missing file counts as empty. Returns
    // false, with the reason, when the file exists but cannot be read.
    bool load(QString *error = nullptr);
    // Writes the settings into the file, keeping every other section and key (keys not yet
    // there go at the end of "Config"). The file is replaced whole or not at all; a file that
    // was never read and cannot be, a full disk or a value with a line break leave it alone.
    // Returns false with the reason (Spanish) when nothing was written.
    bool save(QString *error = nullptr) const;

    QString iva() const { return m_iva; }
    int tipoImpresora() const { return m_tipoImpresora; }
    double puerto() const { return m_puerto; }
    int marca() const { return m_marca; }
    QString cliente() const { return m_cliente; }
    int estilo() const { return m_estilo; }
    int vista() const { return m_vista; }
    QString prefijoUnidades() const { return m_prefijoUnidades; }
    QString prefijoPeso() const { return m_prefijoPeso; }
    // After each stored sale, the counter goes back to a ticket for the initial customer
    // ("Volver a Ticket C al terminar cada venta"); off: the kind and customer stay.
    bool volverATicket() const { return m_volverATicket; }
    // The register's name every document is stored with (key "Caja"); see caja::normalizado.
    const QString &caja() const { return m_caja; }
    // Kept in a section of its own, loaded and saved with the other settings.
    const TicketPrinterSettings &impresoraTickets() const { return m_impresoraTickets; }

    void setIva(const QString &text);
    void setTipoImpresora(int index);
    // Not a finite number: ignored.
    void setPuerto(double value);
    void setMarca(int index);
    void setCliente(const QString &text);
    void setEstilo(int index);
    void setVista(int index);
    void setPrefijoUnidades(const QString &text);
    void setPrefijoPeso(const QString &text);
    void setVolverATicket(bool on);
    // Stored as caja::normalizado gives it.
    void setCaja(const QString &text);
    void setImpresoraTickets(const TicketPrinterSettings &settings);

    // An index read for a choice of count items: below -1 gives -1, past the last the last.
    static int clampIndex(int index, int count);

signals:
    // Any option changed (the options window refreshes its controls).
    void changed();
    void printerTypeChosen(int index);
    // 0 "Windows", 1 "Rubi", 2 "Aqua".
    void styleChosen(int index);
    // 0 photos, 1 touch keyboard, 2 logo.
    void viewChosen(int index);

private:
    void setText(QString &field, const QString &text);
    void setChoice(int &field, int index, int count, void (Options::*chosen)(int));

    IniFile &m_file;
    // Each option starts at its key's default (the constructor gives it).
    QString m_iva;
    int m_tipoImpresora = 0;
    double m_puerto = 0;
    int m_marca = 0;
    QString m_cliente;
    int m_estilo = 0;
    int m_vista = 0;
    QString m_prefijoUnidades;
    QString m_prefijoPeso;
    bool m_volverATicket = false;
    QString m_caja;
    TicketPrinterSettings m_impresoraTickets;
};
