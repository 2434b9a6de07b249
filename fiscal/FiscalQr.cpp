#include "FiscalQr.h"

#include <QLocale>

namespace fiscalQr {

QByteArray json(const FiscalQrData &d)
{
    // Built by hand: a JSON object class would sort the keys and write amounts as doubles.
    const QString text =
        QStringLiteral(
            "{\"ver\":1,\"fecha\":\"%1\",\"cuit\":%2,\"ptoVta\":%3,\"tipoCmp\":%4,\"nroCmp\":%5,"
            "\"importe\":%6,\"moneda\":\"PES\",\"ctz\":1,\"tipoDocRec\":%7,\"nroDocRec\":%8,"
            "\"tipoCodAut\":\"E\",\"codAut\":%9}")
            .arg(d.fecha.toString(QStringLiteral("yyyy-MM-dd")))
            .arg(d.cuit)
            .arg(d.ptoVta)
            .arg(d.tipoCmp)
            .arg(d.nroCmp)
            .arg(d.importe.toString(QLocale::c()))
            .arg(d.tipoDocRec)
            .arg(d.nroDocRec)
            .arg(d.codAut);
    return text.toUtf8();
}

QString url(const FiscalQrData &data)
{
    return QStringLiteral("https://www.afip.gob.ar/fe/qr/?p=")
           + QString::fromLatin1(json(data).toBase64());
}

} // namespace fiscalQr
