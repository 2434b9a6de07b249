#include "ConnectionTest.h"

#include "Wsaa.h"
#include "Wsfe.h"

#include <QLocale>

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
    return result;
}

} // namespace connectionTest
