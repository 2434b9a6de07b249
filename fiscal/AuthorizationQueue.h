#pragma once

#include "Authorizer.h"
#include "DatabaseSettings.h"
#include "FiscalSettings.h"

#include <QObject>
#include <QThread>

class QueueWorker;

// The register's documents on their way to the authority, on a thread and a database connection
// of their own: the counter hands a stored document over with enqueue() and goes on selling at
// once. Pending documents of this point of sale are tried again when their retry time comes
// (also those left by an earlier run of the program), and all at once by sendPending().
class AuthorizationQueue : public QObject
{
    Q_OBJECT

public:
    // How long a request may take before its document is left pending.
    static inline const IniNumberKey kEsperaMs{FiscalSettings::kSection, QStringLiteral("EsperaMs"),
                                               5000, 500, 60000};
    // How often the queue looks for pending documents whose retry time has come.
    static constexpr int kScanMs = 10000;

    // The setup of this register from its settings and the shop's CUIT (for the ticket's file).
    static AuthorizerSetup setupFor(const IniFile &ini, const QString &cuit);
    // The same from settings not saved yet (the invoicing window's, to test them first).
    static AuthorizerSetup setupFor(const FiscalSettings &settings, int timeoutMs,
                                    const QString &cuit);

    // database: where the documents are; the queue opens its own connection there.
    AuthorizationQueue(DatabaseSettings database, AuthorizerSetup setup, QObject *parent = nullptr);
    ~AuthorizationQueue() override;
    Q_DISABLE_COPY(AuthorizationQueue)

    // Queues a stored document (its COMPROBANTES_FISCALES row written with it); returns at once.
    // A rejected document, once mended, is sent again the same way.
    void enqueue(int idf);
    // Sends every pending document of this point of sale now, whatever its retry time.
    void sendPending();

signals:
    void authorized(int idf);
    void rejected(int idf, const QString &observations);
    void stillPending(int idf, const QString &reason);
    // The queue has nothing more to do for now.
    void idle();

private:
    QThread m_thread;
    QueueWorker *m_worker;
};
