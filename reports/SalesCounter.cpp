#include "SalesCounter.h"

#include "DbError.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSqlError>
#include <QThreadPool>

#include <atomic>
#include <mutex>
#include <thread>

namespace reports {

struct SalesCounter::State
{
    std::atomic_bool cancelled = false;
    std::atomic_bool finished = false;
    mutable QMutex mutex;
    std::optional<SalesCount> result;
    QString error;
};

namespace {

QString newConnectionName()
{
    static std::atomic_int serial = 0;
    return QStringLiteral("tarvo-cuenta-%1").arg(++serial);
}

// Waits out delay in short steps, so a cancel is not held up by it.
void holdBack(std::chrono::milliseconds delay, const std::atomic_bool &cancelled)
{
    using namespace std::chrono_literals;
    const auto until = std::chrono::steady_clock::now() + delay;
    while (!cancelled && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
}

} // namespace

SalesCounter::SalesCounter(const QSqlDatabase &source, const SalesListing &listing,
                           std::chrono::milliseconds delay)
    : m_state(std::make_shared<State>())
{
    // A count left running when the program quits is waited for, so its connection is closed
    // on its thread before the database driver goes away.
    static std::once_flag waitAtQuit;
    std::call_once(waitAtQuit, [] {
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                             [] { QThreadPool::globalInstance()->waitForDone(); });
    });
    auto header = std::make_shared<SalesListing>(listing);
    header->lines.rows.clear();
    const QString sourceName = source.connectionName();
    QThreadPool::globalInstance()->start([state = m_state, header, sourceName, delay] {
        std::optional<SalesCount> result;
        QString error;
        const QString name = newConnectionName();
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(sourceName, name);
            holdBack(delay, state->cancelled);
            if (!state->cancelled && !db.open()) {
                error = DbError(QStringLiteral("No se pudo abrir la base de datos para contar el "
                                               "informe."),
                                db.lastError())
                            .fullText();
            } else if (!state->cancelled) {
                try {
                    result = countSales(db, *header);
                } catch (const DbError &e) {
                    error = QStringLiteral("No se pudo contar el informe.\n%1").arg(e.fullText());
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        const QMutexLocker lock(&state->mutex);
        if (!state->cancelled) {
            state->result = std::move(result);
            state->error = error;
        }
        state->finished = true;
    });
}

SalesCounter::~SalesCounter()
{
    cancel();
}

bool SalesCounter::finished() const
{
    return m_state->finished;
}

std::optional<SalesCount> SalesCounter::result() const
{
    const QMutexLocker lock(&m_state->mutex);
    return m_state->result;
}

QString SalesCounter::error() const
{
    const QMutexLocker lock(&m_state->mutex);
    return m_state->error;
}

void SalesCounter::cancel()
{
    m_state->cancelled = true;
}

} // namespace reports
