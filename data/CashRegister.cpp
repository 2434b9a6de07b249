#include "CashRegister.h"

#include "IniFile.h"

namespace caja {

QString nombre(const IniFile &ini)
{
    const QString name = ini.value(QStringLiteral("Config"), QStringLiteral("Caja")).trimmed();
    return name.isEmpty() ? kPorDefecto : name.toUpper().left(kLargoMaximo).trimmed();
}

} // namespace caja
