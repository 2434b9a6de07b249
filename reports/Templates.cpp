/*
 * Finds the template a document prints on. Built-in templates are JSON files in the program's Qt
 * resources. The ticket may instead come from a saved design file, and a saved ticket with no
 * payment bands gets the built-in ones spliced in after its summary. Saving a ticket that equals
 * the built-in design deletes the saved file instead of writing a copy.
 */
#include "Templates.h"

#include "AppPaths.h"
#include "SaleDocument.h"

#include <QFile>
#include <QHash>
#include <QtDebug>

#include <algorithm>

namespace reports {

QString templateTitle(const QString &name)
{
    static const QHash<QString, QString> titles{
        {kTicketTemplate, QStringLiteral("Ticket")},
        {QStringLiteral("FacturaA"), QStringLiteral("Factura A")},
        {QStringLiteral("FacturaB"), QStringLiteral("Factura B")},
        {QStringLiteral("FacturaC"), QStringLiteral("Factura C")},
        {QStringLiteral("presupuesto"), QStringLiteral("Presupuesto")},
        {QStringLiteral("Remito"), QStringLiteral("Remito")},
        {QStringLiteral("frxventas"), QStringLiteral("Ventas por fecha")},
        {QStringLiteral("frxventas2"), QStringLiteral("Ventas por vendedor")},
        {QStringLiteral("frxVentasRub"), QStringLiteral("Ventas por rubro")},
        {QStringLiteral("frxVentas4"), QStringLiteral("Ventas por tipo de documento")},
        {QStringLiteral("frxResumenDia"), QStringLiteral("Resumen del día")},
        {QStringLiteral("frxCierre"), QStringLiteral("Cierre de caja")},
        {QStringLiteral("frxRecibo"), QStringLiteral("Recibo")},
        {QStringLiteral("frxSaldos"), QStringLiteral("Saldos de cuentas corrientes")},
    };
    // A name missing from the table is returned as its own title.
    return titles.value(name, name);
}

std::optional<ReportTemplate> builtInTemplate(const QString &name, QString *error)
{
    const QString path = QStringLiteral(":/reports/templates/%1.json").arg(name);
    // Checked first so a missing template gets its own message rather than load's.
    if (!QFile::exists(path)) {
        if (error)
            *error = QStringLiteral("No existe el diseño de informe «%1».").arg(name);
        return std::nullopt;
    }
    return ReportTemplate::load(path, error);
}

namespace {

// The built-in ticket's bands that say how it was paid: the payments, the change, the customer.
bool saysHowPaid(const Band &band)
{
    // A band counts when it prints the payments set, when its condition tests a payments field
    // ("<set>." prefix), or when it is printed only under one of the two exact conditions for
    // change and customer.
    return band.dataset == kPaymentsSet || band.printIf.startsWith(kPaymentsSet + u'.')
           || band.printIf == QLatin1String("frxultdoc.VUELTO")
           || band.printIf == QLatin1String("frxultdoc.CLIENTE");
}

// A ticket the shop designed before tickets said how they were paid gets the built-in bands
// that do, after its first summary (its total), so the customer's paper never lacks them.
ReportTemplate withPayments(ReportTemplate saved)
{
    // Any single payment band counts as present, so a design that kept some of them gets nothing
    // added.
    if (std::ranges::any_of(saved.bands, saysHowPaid))
        return saved;
    const auto builtIn = builtInTemplate(kTicketTemplate, nullptr);
    if (!builtIn)
        return saved;
    const auto summary = std::ranges::find(saved.bands, BandType::ReportSummary, &Band::type);
    // Inserts after the first summary band, or at the end when there is none. With saved bands
    // Header, Detail, Summary, Footer and two payment bands, these go to positions 3 and 4 and
    // Footer moves to 5.
    qsizetype at = summary == saved.bands.end() ? saved.bands.size()
                                                : summary - saved.bands.begin() + 1;
    // at++ keeps the built-in bands in their own order.
    for (const Band &band : builtIn->bands) {
        if (saysHowPaid(band))
            saved.bands.insert(at++, band);
    }
    return saved;
}

} // namespace

QString savedTicketPath()
{
    return AppPaths::filePath(QStringLiteral("ticket.json"));
}

std::optional<ReportTemplate> documentTemplate(const QString &name, QString *error)
{
    // Only the ticket checks for a saved design; any other name goes straight to the built-in
    // template.
    if (name == kTicketTemplate && QFile::exists(savedTicketPath())) {
        QString problem;
        if (auto saved = ReportTemplate::load(savedTicketPath(), &problem))
            return withPayments(std::move(*saved));
        // The load failure is only logged; error is filled only if the built-in template also
        // fails.
        qWarning().noquote() << problem << "Se usa el diseño original del ticket.";
    }
    return builtInTemplate(name, error);
}

bool saveTicketTemplate(const ReportTemplate &layout, QString *error)
{
    const QString path = savedTicketPath();
    // If the built-in template cannot be read, the comparison fails and the layout is written to
    // the file.
    if (layout == builtInTemplate(kTicketTemplate, nullptr)) {
        if (QFile::exists(path) && !QFile::remove(path)) {
            if (error)
                *error = QStringLiteral("No se pudo borrar el diseño guardado «%1».").arg(path);
            return false;
        }
        // An absent file already means the built-in design, so there is nothing to remove.
        return true;
    }
    return layout.save(path, error);
}

} // namespace reports
