/*
 * Blank names become kPorDefecto; others are upper-cased, cut, then retrimmed.
 */
#include "CashRegister.h"

namespace caja {

QString normalizado(const QString &text)
{
    const QString name = text.trimmed();
    return name.isEmpty() ? kPorDefecto : name.toUpper().left(kLargoMaximo).trimmed();
}

} // namespace caja
