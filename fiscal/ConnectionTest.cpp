#include "ConnectionTest.h"

#include "Wsaa.h"
#include "Wsfe.h"

#include <QLocale>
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
    if (error.isError() || !errors.isEmpty()) {
        *text += QStringLiteral("\nTablas de ARCA: no se pudieron leer (%1).")
                     .arg(error.isError() ? error.message : errors.join(QStringLiteral("; ")));
        return false;
    }
    QString reason;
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

} // namespace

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
    if (result.ok && setup.cuit != 0) {
        Wsfe wsfe(transport, setup.wsfeUrl);
        result.ok = checkTables(wsfe, ticket, setup, &result.text);
    }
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
