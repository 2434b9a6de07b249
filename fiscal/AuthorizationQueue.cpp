#include "AuthorizationQueue.h"

#include "AppPaths.h"
#include "DbError.h"
#include "Tdm.h"

#include <QTimer>

// Lives on the queue's thread: its connection, its client and its timer are created there. It
// has the queue emit its signals on the queue's own thread (the program's).
class QueueWorker : public QObject
{
public:
    QueueWorker(AuthorizationQueue *queue, DatabaseSettings database, AuthorizerSetup setup)
        : m_queue(queue)
        , m_database(std::move(database))
        , m_setup(std::move(setup))
    {
    }

    void start()
    {
        static QAtomicInt serial;
        m_dm = std::make_unique<Tdm>(
            QStringLiteral("fiscal-queue-%1").arg(serial.fetchAndAddRelaxed(1)));
        try {
            m_dm->open(m_database);
        } catch (const DbError &e) {
            qWarning("La cola de factura electrónica no pudo abrir la base: %s",
                     qPrintable(e.technicalText()));
        }
        m_authorizer = std::make_unique<Authorizer>(m_dm->DB, m_setup);
        m_authorizer->setListener(
            [this](int idf, const AuthorizationOutcome &outcome) { tell(idf, outcome); });
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, [this] { scan(false); });
        m_timer->start(AuthorizationQueue::kScanMs);
        scan(false);
    }

    void tell(int idf, const AuthorizationOutcome &outcome)
    {
        switch (outcome.state) {
        case AuthorizationOutcome::Approved:
            onQueue([q = m_queue, idf] { emit q->authorized(idf); });
            break;
        case AuthorizationOutcome::Rejected:
            onQueue([q = m_queue, idf, m = outcome.message] { emit q->rejected(idf, m); });
            break;
        case AuthorizationOutcome::Pending:
            onQueue([q = m_queue, idf, m = outcome.message] { emit q->stillPending(idf, m); });
            break;
        }
    }

    // One document; false when it stays pending.
    bool process(int idf)
    {
        try {
            return m_authorizer->authorize(idf).state != AuthorizationOutcome::Pending;
        } catch (const DbError &e) {
            qWarning("Factura electrónica del documento %d: %s", idf,
                     qPrintable(e.technicalText()));
            tell(idf, {AuthorizationOutcome::Pending, e.message()});
            return false;
        }
    }

    // The client waits for each answer in an event loop of its own, where the next document
    // handed over or the scan timer would start a second authorisation in the middle of the
    // first (and store one answer twice): what comes meanwhile waits for the one under way.
    void processOne(int idf)
    {
        if (m_busy) {
            m_later << idf;
            return;
        }
        const Busy busy(this);
        process(idf);
        onQueue([q = m_queue] { emit q->idle(); });
    }

    void scan(bool all)
    {
        if (m_busy) {
            m_scanLater = true;
            m_scanAllLater = m_scanAllLater || all;
            return;
        }
        const Busy busy(this);
        scanNow(all);
    }

private:
    struct Busy
    {
        explicit Busy(QueueWorker *w)
            : worker(w)
        {
            worker->m_busy = true;
        }
        ~Busy()
        {
            worker->m_busy = false;
            worker->runLater();
        }
        QueueWorker *worker;
    };

    // What was handed over during the last authorisation, in its order, then the scan asked for.
    void runLater()
    {
        if (!m_later.isEmpty()) {
            const int idf = m_later.takeFirst();
            QMetaObject::invokeMethod(
                this, [this, idf] { processOne(idf); }, Qt::QueuedConnection);
        } else if (m_scanLater) {
            const bool all = m_scanAllLater;
            m_scanLater = m_scanAllLater = false;
            QMetaObject::invokeMethod(
                this, [this, all] { scan(all); }, Qt::QueuedConnection);
        }
    }

    // The pending documents in order; the first that stays pending ends the round (the service
    // is away: the others would only wait for it too).
    void scanNow(bool all)
    {
        QList<int> due;
        try {
            due = m_authorizer->pending(QDateTime::currentDateTime(), all);
        } catch (const DbError &e) {
            qWarning("La cola de factura electrónica no pudo leer los pendientes: %s",
                     qPrintable(e.technicalText()));
        }
        for (const int idf : due)
            if (!process(idf))
                break;
        onQueue([q = m_queue] { emit q->idle(); });
    }

    template <class Emit>
    void onQueue(Emit emitter)
    {
        QMetaObject::invokeMethod(m_queue, std::move(emitter), Qt::QueuedConnection);
    }

    AuthorizationQueue *m_queue;
    DatabaseSettings m_database;
    AuthorizerSetup m_setup;
    std::unique_ptr<Tdm> m_dm;
    std::unique_ptr<Authorizer> m_authorizer;
    QTimer *m_timer = nullptr;
    bool m_busy = false;
    QList<int> m_later;
    bool m_scanLater = false;
    bool m_scanAllLater = false;
};

AuthorizerSetup AuthorizationQueue::setupFor(const IniFile &ini, const QString &cuit)
{
    return setupFor(FiscalSettings::read(ini), ini.intValue(kEsperaMs), cuit);
}

AuthorizerSetup AuthorizationQueue::setupFor(const FiscalSettings &s, int timeoutMs,
                                             const QString &cuit)
{
    AuthorizerSetup setup;
    setup.wsaaUrl = s.urlWsaa;
    setup.wsfeUrl = s.urlWsfe;
    setup.keyPath = FiscalSettings::keyFile();
    setup.certificatePath = FiscalSettings::certificateFile();
    setup.ticketPath = FiscalSettings::ticketFile(cuit, s.entorno);
    setup.timeoutMs = timeoutMs;
    setup.ptoVta = s.puntoDeVenta;
    setup.cuit = cuit.toLongLong();
    setup.tablesPath = FiscalSettings::tablesFile(s.entorno);
    return setup;
}

AuthorizationQueue::AuthorizationQueue(DatabaseSettings database, AuthorizerSetup setup,
                                       QObject *parent)
    : QObject(parent)
    , m_worker(new QueueWorker(this, std::move(database), std::move(setup)))
{
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("fiscal-queue"));
    m_thread.start();
    QMetaObject::invokeMethod(m_worker, &QueueWorker::start, Qt::QueuedConnection);
}

AuthorizationQueue::~AuthorizationQueue()
{
    m_thread.quit();
    m_thread.wait();
}

void AuthorizationQueue::enqueue(int idf)
{
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, idf] { w->processOne(idf); }, Qt::QueuedConnection);
}

void AuthorizationQueue::sendPending()
{
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->scan(true); }, Qt::QueuedConnection);
}
