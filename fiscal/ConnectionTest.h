#pragma once

#include "Authorizer.h"

#include <QString>

// What "Probar conexión" found: the invoicing service asked whether it is up (FEDummy) and a
// login to the authentication service (an access ticket, kept as any other).
struct ConnectionTestResult
{
    bool ok = false;
    QString text; // Spanish, one line per service
};

namespace connectionTest {

// How the access ticket's expiry is written: the whole year, never two digits.
inline const QString kExpiryFormat = QStringLiteral("dd/MM/yyyy HH:mm");

// Waits for each answer up to the setup's wait; run it off the windows' thread or accept that
// wait. The key is used to sign, never shown.
ConnectionTestResult run(const AuthorizerSetup &setup);

} // namespace connectionTest
