#pragma once

#include "Decimal.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// What the fiscal QR of an authorised document says.
struct FiscalQrData
{
    QDate fecha;
    qint64 cuit = 0; // the shop's
    int ptoVta = 0;
    int tipoCmp = 0; // `CbteTipo`
    qint64 nroCmp = 0;
    Money importe;      // the document's total
    int tipoDocRec = 0; // `DocTipo` of the receiver
    qint64 nroDocRec = 0;
    qint64 codAut = 0; // the CAE
};

namespace fiscalQr {

// The JSON the QR carries, keys in the authority's order, numbers as numbers, amounts with two
// decimals and a point; the currency is pesos at rate 1 and the code a CAE ("E").
QByteArray json(const FiscalQrData &data);
// The address the QR encodes: the authority's page followed by the JSON in standard base64.
QString url(const FiscalQrData &data);

} // namespace fiscalQr
