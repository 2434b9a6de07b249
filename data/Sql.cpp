/*
 * Implements the transaction guard, the retry back-off and the prepare, bind and execute helpers
 * declared in Sql.h. A Transaction begins when it is built, asking Tdm once to reopen a lost
 * connection, and rolls back in its destructor unless commit succeeded. A failed commit also has
 * Tdm reopen the connection. backOff counts every retry in a process-wide atomic and waits through
 * the thread's RetryWait function when one is installed. run and firstValue are built on prepare
 * and exec, so every failure reaches the caller as DbError.
 */
#include "Sql.h"

#include "Tdm.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QThread>

#include <atomic>

namespace sql {

Transaction::Transaction(QSqlDatabase db)
    : m_db(std::move(db))
{
    // A connection lost since the last action (server restarted, attachment cut) is opened again.
    if (!m_db.transaction() && !(Tdm::reopenLost(m_db) && m_db.transaction())) {
        // The no-connection message is used only when Tdm has marked the connection lost; any
        // other failure wraps the driver's error in a general message.
        if (Tdm::isLost(m_db))
            throw DbError(Tdm::kSinConexion, m_db.lastError());
        throw DbError(QStringLiteral("No se pudo iniciar la operación en la base de datos."),
                      m_db.lastError());
    }
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open)
        m_db.rollback();
}

void Transaction::commit()
{
    if (!m_db.commit()) {
        const QSqlError err = m_db.lastError();
        m_db.rollback();
        m_open = false;
        // The driver drops its handle of a transaction whose commit failed, while the database may
        // still hold that transaction and its locks until the connection ends: so it ends.
        Tdm::reopen(m_db);
        throw DbError(QStringLiteral("No se pudieron guardar los cambios en la base de datos."),
                      err);
    }
    m_open = false;
}

namespace {
thread_local std::function<void(int)> t_wait;
std::atomic<qint64> g_retries{0};
} // namespace

// Installs the new wait function for this thread and keeps the one it replaces, so nested
// RetryWaits restore each other in reverse order.
RetryWait::RetryWait(std::function<void(int milliseconds)> wait)
    : m_previous(std::exchange(t_wait, std::move(wait)))
{
}

RetryWait::~RetryWait()
{
    t_wait = std::move(m_previous);
}

qint64 retriesSoFar()
{
    return g_retries.load(std::memory_order_relaxed);
}

void connectionFailed(const QSqlDatabase &db)
{
    Tdm::noteFailure(db);
}

void backOff(int attempt)
{
    g_retries.fetch_add(1, std::memory_order_relaxed);
    // The random factor is 2 to 9 and the attempt factor stops growing at 6. For example, attempt
    // 3 waits 6 to 27 ms, and any attempt from 6 on waits at most 54 ms.
    const int ms = QRandomGenerator::global()->bounded(2, 10) * qMin(attempt, 6);
    if (t_wait)
        t_wait(ms);
    else
        QThread::msleep(ms);
}

QSqlQuery prepare(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery q(db);
    if (!q.prepare(statement))
        throw DbError(QStringLiteral("Error al preparar una consulta a la base de datos."),
                      q.lastError());
    return q;
}

void exec(QSqlQuery &query)
{
    if (!query.exec())
        throw DbError(QStringLiteral("Error en la base de datos."), query.lastError());
}

void execDirect(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery q = prepare(db, statement);
    exec(q);
}

QSqlQuery run(const QSqlDatabase &db, const QString &statement, const QVariantMap &params)
{
    QSqlQuery q = prepare(db, statement);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bindValue(it.key(), it.value());
    exec(q);
    return q;
}

QVariant firstValue(const QSqlDatabase &db, const QString &statement, const QVariantMap &params)
{
    QSqlQuery q = run(db, statement, params);
    return q.next() ? q.value(0) : QVariant();
}

} // namespace sql
