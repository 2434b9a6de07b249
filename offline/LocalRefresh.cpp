#include "LocalRefresh.h"

#include "DbError.h"

#include <QDebug>
#include <QTimer>

LocalRefresh::LocalRefresh(DatabaseSettings server, QString path, int intervalMs)
    : m_copy(std::make_unique<LocalCopy>(std::move(server), std::move(path)))
    , m_worker(new QObject)
    , m_intervalMs(intervalMs)
{
    m_thread.setObjectName(QStringLiteral("copia-local"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start(QThread::LowPriority);
    QMetaObject::invokeMethod(m_worker, [this] {
        // The timer lives on the thread it fires on; a refresh that takes longer than the
        // interval delays the next one instead of piling them up.
        m_timer = new QTimer(m_worker);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, m_worker, [this] { runOnce(); });
        runOnce();
    });
}

LocalRefresh::~LocalRefresh()
{
    m_copy->stop();
    // The copy's attachments were opened on the thread: they are closed there too.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_copy.reset(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void LocalRefresh::refreshNow()
{
    QMetaObject::invokeMethod(m_worker, [this] { runOnce(); });
}

void LocalRefresh::runOnce()
{
    if (!m_copy)
        return;
    try {
        const LocalCopy::Result r = m_copy->refresh([this](qint64 rows) { emit progress(rows); });
        m_failing = false;
        emit refreshed(r.rows, r.lastChange);
    } catch (const DbError &e) {
        // Once per spell of failures: the server away fails every few seconds.
        if (!m_failing)
            qWarning().noquote() << QStringLiteral("Copia local: ") + e.technicalText();
        m_failing = true;
        emit failed(e.message());
    }
    m_timer->start(m_intervalMs);
}
