#pragma once

#include <QByteArray>
#include <QString>

// The shop's key and the authority's certificate for it (OpenSSL). The key never leaves its file
// (mode 0600) except to sign; it is never logged nor shown. Every error is a Spanish sentence.
namespace shopCredentials {

// A new RSA 2048 key written to keyPath (replacing any there) and a certificate request for it,
// PEM, written to requestPath: subject O and CN the shop's name, serialNumber "CUIT " and the 11
// digits, to be uploaded on the authority's site. The request is written first: when either
// file cannot be written, the key at keyPath is left as it was and no request stays behind.
bool makeKeyAndRequest(const QString &keyPath, const QString &requestPath, const QString &shopName,
                       const QString &cuit, QString *error);

// Checks the certificate the authority returned (PEM or DER) against the key at keyPath and
// today's date; when it is right, stores it as PEM at certificatePath. Refused: not a
// certificate, another key's, expired or not valid yet.
bool importCertificate(const QByteArray &certificate, const QString &keyPath,
                       const QString &certificatePath, QString *error);

// content signed as CMS SignedData with the content attached, DER, by the key and certificate
// of those files. Empty on error.
QByteArray signAttached(const QByteArray &content, const QString &keyPath,
                        const QString &certificatePath, QString *error);

} // namespace shopCredentials
