#include "Options.h"

#include "CashRegister.h"
#include "IniFile.h"

#include <QFileInfo>
#include <QLocale>

#include <QRegularExpression>

#include <array>
#include <cmath>
#include <limits>

namespace {

// A whole number, or 0 for any other text. A number too large for an int reads as the largest of
// its sign, so that the choice clamps it like any other index past the last item.
int readIndex(const QString &text)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    if (!wholeNumber.match(t).hasMatch())
        return 0;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (ok)
        return v;
    return t.startsWith(u'-') ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
}

QLocale numberLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

// A number in the locale's form (a point is accepted too), or 0 for any other text; "nan" and
// "inf" give fallback.
double readNumber(const QString &text, double fallback)
{
    bool ok = false;
    double v = numberLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        return 0;
    return std::isfinite(v) ? v : fallback;
}

// A choice that is on or off: "1" or "0"; "true" reads as on too.
bool readSwitch(const QString &text)
{
    return text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
           || readIndex(text) != 0;
}

// A key of section "Config": its default is the fallback, given to the option when the object is
// made; read() takes the key only when the file has it.
struct Setting
{
    IniKey key;
    QString (*write)(const Options &);
    void (*read)(Options &, const QString &);
    // false: written only once it is in the file or its value is another than the default, so
    // that a fresh file holds just the original nine keys.
    bool writtenWhenDefault = true;
};

QString config(const char *key)
{
    return QString::fromLatin1(key);
}

// The keys in the order the file keeps them.
const std::array<Setting, 11> kSettings{{
    {{Options::kSection, config("EIva.Text"), QStringLiteral("21")},
     [](const Options &o) { return o.iva(); },
     [](Options &o, const QString &v) { o.setIva(v); }},
    {{Options::kSection, config("r_impre.ItemIndex"), QStringLiteral("0")},
     [](const Options &o) { return QString::number(o.tipoImpresora()); },
     [](Options &o, const QString &v) { o.setTipoImpresora(readIndex(v)); }},
    {{Options::kSection, config("Epuerto.Value"), QString::number(Options::kPuertoInicial)},
     [](const Options &o) {
         return numberLocale().toString(o.puerto(), 'g', QLocale::FloatingPointShortest);
     },
     [](Options &o, const QString &v) { o.setPuerto(readNumber(v, Options::kPuertoInicial)); }},
    {{Options::kSection, config("Combo_IMP.ItemIndex"), QStringLiteral("0")},
     [](const Options &o) { return QString::number(o.marca()); },
     [](Options &o, const QString &v) { o.setMarca(readIndex(v)); }},
    {{Options::kSection, config("Ecliente.Text"), QStringLiteral("CONSUMIDOR FINAL")},
     [](const Options &o) { return o.cliente(); },
     [](Options &o, const QString &v) { o.setCliente(v); }},
    {{Options::kSection, config("rcolor.ItemIndex"), QStringLiteral("0")},
     [](const Options &o) { return QString::number(o.estilo()); },
     [](Options &o, const QString &v) { o.setEstilo(readIndex(v)); }},
    {{Options::kSection, config("Rvista.ItemIndex"), QStringLiteral("0")},
     [](const Options &o) { return QString::number(o.vista()); },
     [](Options &o, const QString &v) { o.setVista(readIndex(v)); }},
    {{Options::kSection, config("EBALuni.Text"), QStringLiteral("22")},
     [](const Options &o) { return o.prefijoUnidades(); },
     [](Options &o, const QString &v) { o.setPrefijoUnidades(v); }},
    {{Options::kSection, config("EBALpeso.Text"), QStringLiteral("20")},
     [](const Options &o) { return o.prefijoPeso(); },
     [](Options &o, const QString &v) { o.setPrefijoPeso(v); }},
    {{Options::kSection, config("ChkVolverTicket.Checked"), QStringLiteral("0")},
     [](const Options &o) { return o.volverATicket() ? QStringLiteral("1") : QStringLiteral("0"); },
     [](Options &o, const QString &v) { o.setVolverATicket(readSwitch(v)); },
     false},
    {{Options::kSection, config("Caja"), caja::kPorDefecto},
     [](const Options &o) { return o.caja(); },
     [](Options &o, const QString &v) { o.setCaja(v); },
     false},
}};

} // namespace

Options::Options(IniFile &file, QObject *parent)
    : QObject(parent)
    , m_file(file)
{
    for (const Setting &s : kSettings)
        s.read(*this, s.key.fallback);
}

const QString &Options::path() const
{
    return m_file.path();
}

void Options::read()
{
    for (const Setting &s : kSettings) {
        if (m_file.contains(s.key.section, s.key.key))
            s.read(*this, m_file.value(s.key));
    }
    setImpresoraTickets(TicketPrinterSettings::read(m_file));
}

bool Options::load(QString *error)
{
    if (!m_file.load(error))
        return false;
    read();
    return true;
}

bool Options::save(QString *error) const
{
    // The other sections come from the file as read; one never read is read first, so that
    // saving the options never drops them.
    QString reason;
    if (!m_file.isLoaded() && !m_file.load(&reason)) {
        if (error)
            *error = QStringLiteral("No se pudo leer el archivo de configuración %1 (%2); no se "
                                    "guardaron las opciones.")
                         .arg(path(), reason);
        return false;
    }
    // Every value is checked before any goes into the file: a refused one changes nothing.
    for (const Setting &s : kSettings) {
        if (IniFile::hasLineBreak(s.write(*this))) {
            if (error)
                *error = QStringLiteral(
                             "El valor de %1 tiene un salto de línea; no se guardaron las "
                             "opciones.")
                             .arg(s.key.key);
            return false;
        }
    }
    if (!m_impresoraTickets.write(m_file)) {
        if (error)
            *error = QStringLiteral("El destino de la impresora de tickets tiene un salto de "
                                    "línea; no se guardaron las opciones.");
        return false;
    }
    for (const Setting &s : kSettings) {
        const QString value = s.write(*this);
        if (s.writtenWhenDefault || m_file.contains(s.key.section, s.key.key)
            || value != s.key.fallback)
            m_file.setValue(s.key.section, s.key.key, value);
    }
    if (!m_file.save(&reason)) {
        if (error)
            *error = QStringLiteral("No se pudo guardar el archivo de configuración %1: %2")
                         .arg(QFileInfo(path()).absoluteFilePath(), reason);
        return false;
    }
    return true;
}

int Options::clampIndex(int index, int count)
{
    return qBound(-1, index, count - 1);
}

void Options::setText(QString &field, const QString &text)
{
    if (field == text)
        return;
    field = text;
    emit changed();
}

void Options::setChoice(int &field, int index, int count, void (Options::*chosen)(int))
{
    index = clampIndex(index, count);
    if (field == index)
        return;
    field = index;
    emit changed();
    if (chosen && index >= 0)
        emit(this->*chosen)(index);
}

void Options::setIva(const QString &text)
{
    setText(m_iva, text);
}
void Options::setCaja(const QString &text)
{
    setText(m_caja, caja::normalizado(text));
}
void Options::setCliente(const QString &text)
{
    setText(m_cliente, text);
}
void Options::setPrefijoUnidades(const QString &text)
{
    setText(m_prefijoUnidades, text);
}
void Options::setPrefijoPeso(const QString &text)
{
    setText(m_prefijoPeso, text);
}

void Options::setImpresoraTickets(const TicketPrinterSettings &settings)
{
    if (m_impresoraTickets == settings)
        return;
    m_impresoraTickets = settings;
    emit changed();
}

void Options::setVolverATicket(bool on)
{
    if (m_volverATicket == on)
        return;
    m_volverATicket = on;
    emit changed();
}

void Options::setPuerto(double value)
{
    if (!std::isfinite(value) || m_puerto == value)
        return;
    m_puerto = value;
    emit changed();
}

void Options::setTipoImpresora(int index)
{
    setChoice(m_tipoImpresora, index, kTiposImpresora, &Options::printerTypeChosen);
}

void Options::setMarca(int index)
{
    setChoice(m_marca, index, kMarcas, nullptr);
}
void Options::setEstilo(int index)
{
    setChoice(m_estilo, index, kEstilos, &Options::styleChosen);
}
void Options::setVista(int index)
{
    setChoice(m_vista, index, kVistas, &Options::viewChosen);
}
