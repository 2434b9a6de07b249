#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <memory>

// How a register reaches the authority: the services' addresses, the shop's key, certificate and
// ticket file, the wait for an answer and the register's point of sale.
struct AuthorizerSetup
{
    QString wsaaUrl;
    QString wsfeUrl;
    QString keyPath;
    QString certificatePath;
    QString ticketPath;
    int timeoutMs = 5000;
    QList<QSslCertificate> extraAuthorities; // the tests' own authority; never needed in a shop
    int ptoVta = 1;
    qint64 cuit = 0;    // the shop's, for "Probar conexión"; the queue reads it from EMPRESA
    QString tablesPath; // the authority's tables as last read (AuthorityTables); empty: none
};

// What became of one document.
struct AuthorizationOutcome
{
    enum State { Approved, Rejected, Pending };
    State state = Pending;
    QString message; // Spanish: the authority's observations, or why it stays pending
};

// Authorises the stored documents of COMPROBANTES_FISCALES with the authority, one at a time,
// on the connection given (its owner's thread). The number is asked for (FECompUltimoAutorizado)
// and marked as sent (ENVIADO, committed) before the request goes out; a row sent without an
// answer is first looked up (FECompConsultar), so a document is never authorised twice and no
// number is skipped. A failure or a timeout leaves the row pending with a later retry time; a
// rejection leaves it 'R' with the authority's observations until it is mended and sent again.
// The answer of an approved row is written once and never changed.
class Authorizer
{
public:
    Authorizer(QSqlDatabase db, AuthorizerSetup setup);
    ~Authorizer();
    Q_DISABLE_COPY(Authorizer)

    // Sends one document (pending or rejected); an approved one is left as it is.
    AuthorizationOutcome authorize(int idf);
    // Told of every document whose state a call settled or left pending: the one asked for, and
    // an earlier one of its kind that had to be resolved first.
    void setListener(std::function<void(int idf, const AuthorizationOutcome &)> listener);
    // The pending documents of this point of sale, oldest first, those sent without an answer
    // before the rest; only those due by now unless all.
    QList<int> pending(const QDateTime &now, bool all = false) const;
    // The wait before the next try after that many failed ones: 10 s growing to 15 min.
    static int retryDelaySeconds(int attempts);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
