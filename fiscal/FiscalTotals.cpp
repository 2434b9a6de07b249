/*
 * Works out a document's request amounts from its lines. It sums the lines into the total and into
 * one sum per rate. Unless the class is C, it then turns each rate's sum into one AlicIva with its
 * code, base and VAT.
 */
#include "FiscalTotals.h"

#include "FiscalCodes.h"

#include <map>

namespace fiscalTotals {

FiscalTotals of(const QList<FiscalLine> &lines, FiscalClass fiscalClass)
{
    FiscalTotals out;
    std::map<Rate, Money> byRate;
    for (const FiscalLine &line : lines) {
        out.impTotal += line.subtotal;
        byRate[line.iva] += line.subtotal;
    }
    if (fiscalClass == FiscalClass::C) {
        out.impNeto = out.impTotal;
        return out;
    }
    for (const auto &[rate, total] : byRate) {
        const std::optional<int> id = fiscalCodes::ivaId(rate);
        // A rate with no code refuses the whole document, even when its lines add up to zero,
        // because this check comes before the zero test.
        if (!id) {
            FiscalTotals refused;
            refused.error = QStringLiteral("La alícuota de IVA del %1 % no tiene código en la "
                                           "factura electrónica: corrija el IVA del artículo")
                                .arg(rate.toShortString());
            return refused;
        }
        if (total.isZero())
            continue;
        const Money vat = money::vatContained(total, rate);
        // The base is the rate's total less its VAT, so base plus VAT gives back that total
        // exactly. For example, if vatContained gives 21.00 for 121.00, the base is 100.00.
        const AlicIva alic{*id, rate, total - vat, vat};
        out.impNeto += alic.baseImp;
        out.impIva += alic.importe;
        out.iva << alic;
    }
    return out;
}

} // namespace fiscalTotals
