/*
 * Runs the "Probar conexión" check over one SoapTransport. It asks the invoicing service's
 * FEDummy, then gets an access ticket: the kept one if it is still valid, else a new login. When
 * both succeed and a CUIT is set, it reads the authority's tables and checks this point of sale in
 * them. Each step appends one Spanish line to the result's text, and ok holds only if every step
 * that ran succeeded. Last, a note is added for each host that needs the weak key exchange.
 */
#include "ConnectionTest.h"

#include "Wsaa.h"
#include "Wsfe.h"

#include <QStringList>
#include <QUrl>

namespace connectionTest {

namespace {

// The authority's tables read and kept, and this register's point of sale checked in them.
bool checkTables(Wsfe &wsfe, const AccessTicket &ticket, const AuthorizerSetup &setup,
                 QString *text)
{
    CallError error;
    QStringList errors;
    const AuthorityTables tables = wsfe.parameters(ticket, setup.cuit, QDate::currentDate(), &error,
                                                   &errors);
    // Either a call failure or the service's own errors stop here; the call's message is used if
    // there is one, else the service's errors joined by "; ".
    if (error.isError() || !errors.isEmpty()) {
        *text += QStringLiteral("\nTablas de ARCA: no se pudieron leer (%1).")
                     .arg(error.isError() ? error.message : errors.join(QStringLiteral("; ")));
        return false;
    }
    QString reason;
    // A failed save only adds a line, since the result rests on the point of sale check below; an
    // empty tablesPath skips saving.
    if (!setup.tablesPath.isEmpty() && !tables.save(setup.tablesPath, &reason))
        *text += QStringLiteral("\nTablas de ARCA: no se pudieron guardar en %1: %2")
                     .arg(setup.tablesPath, reason);
    const QString problem = tables.pointOfSaleProblem(setup.ptoVta);
    *text += problem.isEmpty()
                 ? QStringLiteral("\nPunto de venta %1: habilitado para factura electrónica por "
                                  "web services.")
                       .arg(setup.ptoVta)
                 : QLatin1Char('\n') + problem;
    return problem.isEmpty();
}

// The service's own words for its parts say nothing to a shop: each part that is not up, named.
QString invoicingState(const Wsfe::ServerStates &s)
{
    if (s.allOk())
        return QStringLiteral("Servicio de facturación: responde y está en funcionamiento.");
    QStringList down;
    // A part is named only when it does not report "OK": with no state it is named alone, as "la
    // base de datos", and with some other state that state follows in quotes, as "la base de datos
    // (dice «…»)".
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
    // Asked first and on its own: a failure here does not stop the login below, so the text
    // reports both services.
    const Wsfe::ServerStates states = Wsfe(transport, setup.wsfeUrl).dummy(&error);
    const bool invoicingUp = !error.isError() && states.allOk();
    result.text = error.isError() ? QStringLiteral("Servicio de facturación: %1").arg(error.message)
                                  : invoicingState(states);
    Wsaa wsaa(transport, {setup.wsaaUrl, setup.keyPath, setup.certificatePath, setup.ticketPath});
    // The service gives no new ticket while the kept one is valid: then it is not asked, and
    // the answer says so rather than passing the kept ticket off as a login just made.
    const AccessTicket kept = wsaa.stored();
    const bool keptValid = kept.isValidAt(QDateTime::currentDateTimeUtc());
    const AccessTicket ticket = keptValid ? kept : wsaa.ticket(&error);
    const QString expiry = ticket.expires.toLocalTime().toString(kExpiryFormat);
    result.text += QLatin1Char('\n');
    if (keptValid)
        result.text += QStringLiteral(
                           "Autenticación: ticket de acceso guardado, válido hasta el %1 "
                           "(ARCA no entrega otro mientras ese esté vigente).")
                           .arg(expiry);
    else
        result.text +=
            error.isError()
                ? QStringLiteral("Autenticación: %1").arg(error.message)
                : QStringLiteral("Autenticación: ticket de acceso válido hasta el %1.").arg(expiry);
    // The tables are read only with a working service, a ticket and a known CUIT; with cuit 0 the
    // result rests on the first two checks alone.
    result.ok = invoicingUp && !error.isError();
    if (result.ok && setup.cuit != 0) {
        Wsfe wsfe(transport, setup.wsfeUrl);
        result.ok = checkTables(wsfe, ticket, setup, &result.text);
    }
    QStringList told;
    // told holds each host once, so when both addresses share a host the note appears a single
    // time.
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
