#include "ConnectionTest.h"

#include "Wsaa.h"
#include "Wsfe.h"

#include <QLocale>
#include <QUrl>

namespace connectionTest {

ConnectionTestResult run(const AuthorizerSetup &setup)
{
    SoapTransport transport(setup.timeoutMs, setup.extraAuthorities);
    ConnectionTestResult result;
    CallError error;
    const QString state = Wsfe(transport, setup.wsfeUrl).dummy(&error);
    const bool invoicingUp = !error.isError()
                             && state == QLatin1String("AppServer OK, DbServer OK, AuthServer OK");
    result.text = error.isError() ? QStringLiteral("Servicio de facturación: %1").arg(error.message)
                                  : QStringLiteral("Servicio de facturación: %1").arg(state);
    const AccessTicket ticket = Wsaa(transport, {setup.wsaaUrl, setup.keyPath,
                                                 setup.certificatePath, setup.ticketPath})
                                    .ticket(&error);
    result.text += QLatin1Char('\n');
    result.text += error.isError()
                       ? QStringLiteral("Autenticación: %1").arg(error.message)
                       : QStringLiteral("Autenticación: ticket de acceso válido hasta el %1.")
                             .arg(QLocale().toString(ticket.expires.toLocalTime(),
                                                     QLocale::ShortFormat));
    result.ok = invoicingUp && !error.isError();
    QStringList told;
    for (const QString &address : {setup.wsfeUrl, setup.wsaaUrl}) {
        const QUrl url(address);
        if (SoapTransport::needsWeakKeyExchange(url) && !told.contains(url.host())) {
            told << url.host();
            result.text += QStringLiteral("\n%1 ofrece solo una clave Diffie-Hellman de 1024 bits, "
                                          "que OpenSSL rechaza en su nivel de seguridad normal: se "
                                          "acepta el nivel 1 solo para esa dirección, verificando "
                                          "igual su certificado.")
                               .arg(url.host());
        }
    }
    return result;
}

} // namespace connectionTest
