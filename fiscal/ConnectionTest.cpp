#include "ConnectionTest.h"

#include "Wsaa.h"
#include "Wsfe.h"

#include <QStringList>

namespace connectionTest {

namespace {

// The service's own words for its parts say nothing to a shop: each part that is not up, named.
QString invoicingState(const Wsfe::ServerStates &s)
{
    if (s.allOk())
        return QStringLiteral("Servicio de facturación: responde y está en funcionamiento.");
    QStringList down;
    const auto add = [&](const QString &state, const QString &part) {
        if (state != QLatin1String("OK"))
            down << (state.isEmpty() ? part : QStringLiteral("%1 (dice «%2»)").arg(part, state));
    };
    add(s.app, QStringLiteral("la aplicación"));
    add(s.db, QStringLiteral("la base de datos"));
    add(s.auth, QStringLiteral("la autenticación"));
    return QStringLiteral("Servicio de facturación: responde, pero ARCA informa fallas en %1. "
                          "Pruebe más tarde.")
        .arg(down.join(QStringLiteral(", ")));
}

} // namespace

ConnectionTestResult run(const AuthorizerSetup &setup)
{
    SoapTransport transport(setup.timeoutMs, setup.extraAuthorities);
    ConnectionTestResult result;
    CallError error;
    const Wsfe::ServerStates states = Wsfe(transport, setup.wsfeUrl).dummy(&error);
    const bool invoicingUp = !error.isError() && states.allOk();
    result.text = error.isError() ? QStringLiteral("Servicio de facturación: %1").arg(error.message)
                                  : invoicingState(states);
    const AccessTicket ticket = Wsaa(transport, {setup.wsaaUrl, setup.keyPath,
                                                 setup.certificatePath, setup.ticketPath})
                                    .ticket(&error);
    result.text += QLatin1Char('\n');
    result.text += error.isError()
                       ? QStringLiteral("Autenticación: %1").arg(error.message)
                       : QStringLiteral("Autenticación: ticket de acceso válido hasta el %1.")
                             .arg(ticket.expires.toLocalTime().toString(kExpiryFormat));
    result.ok = invoicingUp && !error.isError();
    return result;
}

} // namespace connectionTest
