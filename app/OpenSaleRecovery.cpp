#include "OpenSaleRecovery.h"

#include "Messages.h"
#include "OpenSale.h"
#include "SaleJournal.h"
#include "TFMain.h"

namespace ventaSinTerminar {

QString preguntaSalir(const OpenSale &sale)
{
    if (sale.isEmpty() || !sale.journalled())
        return TFMain::kPreguntaSalir;
    return TFMain::kPreguntaSalir
        + QStringLiteral("\n\nLa venta en curso no se pierde: se ofrecerá recuperarla al volver a abrir "
                         "el programa.");
}

QString pregunta(const OpenSale &sale)
{
    const int lines = sale.rowCount();
    return QStringLiteral("Hay una venta sin terminar de %1 %2 (total %3). ¿Recuperarla?")
        .arg(lines)
        .arg(lines == 1 ? QStringLiteral("artículo") : QStringLiteral("artículos"), sale.total().toString());
}

bool ofrecer(QWidget *parent, SaleJournal &journal, OpenSale &sale)
{
    // Rebuilt aside first: a sale declined must leave the counter as a fresh start leaves it,
    // document and status line included.
    OpenSale found;
    if (!journal.restore(found))
        return false;
    found.setJournal(nullptr);
    if (!preguntarSiNo(parent, appTitle(), pregunta(found), PorDefecto::Si)) {
        journal.discard();
        return false;
    }
    return journal.restore(sale);
}

} // namespace ventaSinTerminar
