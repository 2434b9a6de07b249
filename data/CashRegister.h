#pragma once

#include <QString>

// The name of the register this program is: stored with every document, so that registers
// sharing one database each close their own sales. It is one of the general options (key Caja).
namespace caja {

inline const QString kPorDefecto = QStringLiteral("CAJA1");
constexpr int kLargoMaximo = 20; // DOCUMENTOS.CAJA and CIERRES_CAJA.CAJA

// The name as stored: trimmed and in upper case so that "caja1" and "CAJA1" are one register;
// cut to kLargoMaximo characters. Blank: kPorDefecto.
QString normalizado(const QString &text);

} // namespace caja
