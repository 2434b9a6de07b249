#pragma once

#include <QString>

class IniFile;

// The name of the register this program is: stored with every document, so that registers
// sharing one database each close their own sales.
namespace caja {

inline const QString kPorDefecto = QStringLiteral("CAJA1");
constexpr int kLargoMaximo = 20; // DOCUMENTOS.CAJA and CIERRES_CAJA.CAJA

// Key Caja of section Config in Tarvo.ini, trimmed and in upper case so that "caja1" and "CAJA1"
// are one register; cut to kLargoMaximo characters. Missing or blank: kPorDefecto.
QString nombre(const IniFile &ini);

} // namespace caja
