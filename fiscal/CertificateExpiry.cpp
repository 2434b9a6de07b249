/*
 * Reads the first certificate in the file, as PEM or else as DER, and turns its expiry date into a
 * Spanish warning. It gives the expired message when the date is at or before now, and the coming
 * one when it is within kWarningDays. It returns empty otherwise, or when the file yields no
 * certificate.
 */
#include "CertificateExpiry.h"

#include <QSslCertificate>

namespace certificateExpiry {

QString warning(const QString &certificatePath, const QDateTime &now)
{
    QList<QSslCertificate> certs = QSslCertificate::fromPath(certificatePath, QSsl::Pem);
    if (certs.isEmpty())
        certs = QSslCertificate::fromPath(certificatePath, QSsl::Der);
    if (certs.isEmpty())
        return {};
    const QDateTime expiry = certs.first().expiryDate();
    const QString when = expiry.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
    if (expiry <= now)
        return QStringLiteral("El certificado de factura electrónica venció el %1: no se puede "
                              "autorizar ningún comprobante. Genere un pedido nuevo en \"Factura "
                              "electrónica\", súbalo a ARCA e importe el certificado que entrega.")
            .arg(when);
    // Whole days from now to expiry: 0 reads "hoy", 1 "mañana", 12 "en 12 días", and 31 returns
    // empty.
    const qint64 days = now.daysTo(expiry);
    if (days > kWarningDays)
        return {};
    return QStringLiteral("El certificado de factura electrónica vence el %1 (%2): genere un "
                          "pedido nuevo en \"Factura electrónica\", súbalo a ARCA e importe el "
                          "certificado nuevo antes de esa fecha.")
        .arg(when, days == 0   ? QStringLiteral("hoy")
                   : days == 1 ? QStringLiteral("mañana")
                               : QStringLiteral("en %1 días").arg(days));
}

} // namespace certificateExpiry
