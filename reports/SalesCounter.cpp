/*
 * Runs database jobs on the global thread pool, each on a cloned connection of its own. The
 * outcome is shared through a Work object that both the caller's object and the pool task hold by
 * shared pointer. A SalesCounter task first counts lines and total, stores them under the mutex
 * and raises counted, then counts the blocks into the same result. It settles error and result
 * under the mutex and raises finished last, and destroying the owner only raises cancelled, which
 * the task checks between steps.
 */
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

// counted is atomic so it can be polled without the mutex, while result is touched only under it.
struct SalesCounter::State : Work
{
    std::atomic_bool counted = false;
    std::optional<SalesCount> result;
};

namespace {

// Waits out delay in short steps, so a cancel is not held up by it.
void holdBack(std::chrono::milliseconds delay, const std::atomic_bool &cancelled)
{
    using namespace std::chrono_literals;
    const auto until = std::chrono::steady_clock::now() + delay;
    while (!cancelled && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
}

} // namespace

void runOnOwnConnection(const QSqlDatabase &source, const QString &prefix,
                        std::function<void(QSqlDatabase &db)> job)
{
    // The quit hook is added on the first call only; if no application object exists then, the
    // flag is spent and no later call adds it.
    static std::once_flag waitAtQuit;
    std::call_once(waitAtQuit, [] {
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                             [] { QThreadPool::globalInstance()->waitForDone(); });
    });
    // Qt keeps one connection per name, so each call takes the next number: prefix "tarvo-cuenta"
    // gives "tarvo-cuenta-1", then "tarvo-cuenta-2".
    static std::atomic_int serial = 0;
    const QString name = QStringLiteral("%1-%2").arg(prefix).arg(++serial);
    QThreadPool::globalInstance()->start(
        [job = std::move(job), sourceName = source.connectionName(), name] {
            {
                // The clone lives in an inner scope so it is destroyed before removeDatabase runs;
                // only the source's name is captured, and the clone is made on the pool thread
                // that uses it.
                QSqlDatabase db = QSqlDatabase::cloneDatabase(sourceName, name);
                job(db);
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
}

BackgroundWork::BackgroundWork(std::shared_ptr<Work> work)
    : m_work(std::move(work))
{
}

BackgroundWork::~BackgroundWork()
{
    cancel();
}

bool BackgroundWork::finished() const
{
    return m_work->finished;
}

QString BackgroundWork::error() const
{
    const QMutexLocker lock(&m_work->mutex);
    return m_work->error;
}

void BackgroundWork::cancel()
{
    m_work->cancelled = true;
}

SalesCounter::SalesCounter(std::shared_ptr<State> state)
    : BackgroundWork(state)
    , m_state(std::move(state))
{
}

SalesCounter::SalesCounter(const QSqlDatabase &source, const SalesListing &listing,
                           std::chrono::milliseconds delay)
    : SalesCounter(std::make_shared<State>())
{
    // The worker gets its own copy of the listing, without the rows counting never reads; setCount
    // later fills this copy, not the caller's.
    auto header = std::make_shared<SalesListing>(listing);
    header->lines.rows.clear();
    runOnOwnConnection(
        source, QStringLiteral("tarvo-cuenta"), [state = m_state, header, delay](QSqlDatabase &db) {
            QString error;
            holdBack(delay, state->cancelled);
            // A cancel during the wait skips both opening and counting and goes straight to
            // settling the state.
            if (!state->cancelled && !db.open()) {
                error = DbError(QStringLiteral("No se pudo abrir la base de datos para contar el "
                                               "informe."),
                                db.lastError())
                            .fullText();
            } else if (!state->cancelled) {
                try {
                    const SalesCount count = countSales(db, *header);
                    {
                        const QMutexLocker lock(&state->mutex);
                        state->result = count;
                    }
                    // counted goes up only after result is stored, so a reader that sees it finds
                    // the lines and total.
                    state->counted = true;
                    // Marking the copy counted makes countBlocks cap lines at lastLine, so lines
                    // stored between the two queries stay out of the blocks.
                    setCount(*header, count);
                    const QList<SalesBlock> blocks = countBlocks(db, *header);
                    const QMutexLocker lock(&state->mutex);
                    state->result->blocks = blocks;
                } catch (const DbError &e) {
                    error = QStringLiteral("No se pudo contar el informe.\n%1").arg(e.fullText());
                }
            }
            const QMutexLocker lock(&state->mutex);
            // A cancel or an error drops the whole result, though counted may stay true; a cancel
            // also leaves error empty.
            if (state->cancelled || !error.isEmpty())
                state->result.reset();
            if (!state->cancelled)
                state->error = error;
            state->finished = true;
        });
}

bool SalesCounter::counted() const
{
    return m_state->counted;
}

std::optional<SalesCount> SalesCounter::result() const
{
    const QMutexLocker lock(&m_state->mutex);
    return m_state->result;
}

std::optional<QList<SalesBlock>> SalesCounter::blocks() const
{
    const QMutexLocker lock(&m_state->mutex);
    // Blocks are given only once finished with a result, since before that the result lacks them.
    if (!m_state->finished || !m_state->result)
        return std::nullopt;
    return m_state->result->blocks;
}

} // namespace reports
