/*
 * Builds the Spanish questions about a sale left open and runs its recovery at start. ofrecer
 * first restores the journal into a scratch OpenSale and asks the checkout whether that sale was
 * already stored. Only after the cashier answers yes is the journal restored again, this time into
 * the counter's sale.
 */
#include "OpenSaleRecovery.h"

#include "Checkout.h"
#include "DbError.h"
#include "Messages.h"
#include "OpenSale.h"
#include "SaleJournal.h"
#include "TFMain.h"

#include <QMessageBox>

namespace ventaSinTerminar {

QString preguntaSalir(const OpenSale &sale)
{
    // An empty sale, or one the journal does not keep, will not be offered again, so only the
    // program's own question is asked.
    if (sale.isEmpty() || !sale.journalled())
        return TFMain::kPreguntaSalir;
    return TFMain::kPreguntaSalir
           + QStringLiteral(
               "\n\nLa venta en curso no se pierde: se ofrecerá recuperarla al volver a abrir "
               "el programa.");
}

QString pregunta(const OpenSale &sale)
{
    // One line gives "1 artículo"; three lines give "3 artículos".
    const int lines = sale.rowCount();
    return QStringLiteral("Hay una venta sin terminar de %1 %2 (total %3). ¿Recuperarla?")
        .arg(lines)
        .arg(lines == 1 ? QStringLiteral("artículo") : QStringLiteral("artículos"),
             sale.total().toString());
}

bool ofrecer(QWidget *parent, SaleJournal &journal, OpenSale &sale, Checkout &checkout)
{
    // Rebuilt aside first: a sale declined must leave the counter as a fresh start leaves it,
    // document and status line included.
    OpenSale found;
    QString refused;
    // A failed restore shows its refusal text alone, when there is one; in either case there is
    // nothing to offer.
    if (!journal.restore(found, &refused)) {
        if (!refused.isEmpty())
            QMessageBox::warning(parent, appTitle(), refused);
        return false;
    }
    found.setJournal(nullptr);
    std::optional<StoredDocument> stored;
    try {
        stored = checkout.guardadaAntes(found);
    } catch (const DbError &) {
        // Not known while the database is away: offered as usual; paying it finds it stored.
    }
    if (stored) {
        journal.discard();
        QMessageBox::information(
            parent, appTitle(),
            QStringLiteral("La venta sin terminar ya se había guardado justo antes del "
                           "cierre: es el comprobante N° %1. Si no llegó a imprimirse, "
                           "use \"Reimprimir último comprobante\" (Ctrl+P).")
                .arg(stored->numero));
        return false;
    }
    // When part of the journal was refused yet something was restored, the refusal is named before
    // the question.
    const QString question = refused.isEmpty() ? pregunta(found)
                                               : refused + QStringLiteral("\n\n") + pregunta(found);
    if (!preguntarSiNo(parent, appTitle(), question, PorDefecto::Si)) {
        journal.discard();
        return false;
    }
    // Restored a second time, now into the counter's sale; its result is what ofrecer returns.
    return journal.restore(sale);
}

} // namespace ventaSinTerminar
