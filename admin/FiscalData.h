#pragma once

#include "RecordModel.h"

// The fiscal data the maintenance windows save. A customer's: the document kind and number
// (DOC_TIPO, DOC_NRO) and the VAT condition (CONDICION_IVA).
namespace customerFiscal {

inline const QStringList kColumns{QStringLiteral("DOC_TIPO"), QStringLiteral("DOC_NRO"),
                                  QStringLiteral("CONDICION_IVA")};

// Checks the change's fiscal columns and writes the number as digits only; a Spanish sentence
// when refused: a CUIT or CUIL with a wrong check digit, a DNI not of 7 or 8 digits, an unknown
// condition, or customer 1 (the final consumer) other than condition 5 without a document.
QString check(RecordModel::Change &change);

// The customer's former columns (TIPODOC, NUMDOC, TIPO_RESPONSABLE, which the documents of old
// still print) written from the checked fiscal ones, so that both say the same. A customer of an
// older program who never had fiscal data keeps the former ones as they were.
void writeFormerColumns(RecordModel::Change &change);

} // namespace customerFiscal

// The same for the shop's own: CUIT, VAT condition, start of activities.
namespace companyFiscal {

inline const QStringList kColumns{QStringLiteral("CUIT"), QStringLiteral("CONDICION_IVA"),
                                  QStringLiteral("IIBB"), QStringLiteral("INICIO_ACTIVIDADES")};

QString check(RecordModel::Change &change);

} // namespace companyFiscal
