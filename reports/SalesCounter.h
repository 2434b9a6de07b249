#pragma once

#include "SalesReport.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace reports {

// Runs job on a pool thread with a connection of its own, named from prefix and made with the
// settings of source, which job opens; the connection is closed and removed on that thread
// once job returns. A job still running when the program quits is waited for, so the
// connection goes before the database driver.
void runOnOwnConnection(const QSqlDatabase &source, const QString &prefix,
                        std::function<void(QSqlDatabase &db)> job);

// What starts a job on a worker thread, and what the job shares with it: whether it finished,
// why it failed, and its cancel. Destroying it cancels the job and returns at once: the worker
// then drops what it made.
class BackgroundWork
{
public:
    BackgroundWork(const BackgroundWork &) = delete;
    BackgroundWork &operator=(const BackgroundWork &) = delete;

    bool finished() const;
    // Why the job failed, in Spanish; empty otherwise.
    QString error() const;
    void cancel();

protected:
    struct Work
    {
        std::atomic_bool cancelled = false;
        std::atomic_bool finished = false;
        mutable QMutex mutex;
        QString error;
    };
    explicit BackgroundWork(std::shared_ptr<Work> work);
    ~BackgroundWork();

private:
    std::shared_ptr<Work> m_work;
};

// Counts a listing on a worker thread with its own connection to the database, so the first
// page shows while a long listing is counted: first its lines and total, at once of use for
// the pages near either end, then its blocks. Destroying the counter cancels it and returns at
// once: a count under way is left to finish on the worker, which then closes its connection
// and drops the result.
class SalesCounter : public BackgroundWork
{
public:
    // source: an open connection whose settings the worker's own connection copies. delay
    // holds the worker back before it counts (a cancel ends the wait), for tests.
    SalesCounter(const QSqlDatabase &source, const SalesListing &listing,
                 std::chrono::milliseconds delay = {});

    // The lines and total are counted, without the blocks yet; finished() once the blocks are
    // too, or the count failed.
    bool counted() const;
    // The lines and total, once counted; the blocks too once finished, without an error.
    std::optional<SalesCount> result() const;
    // The blocks, once finished without an error.
    std::optional<QList<SalesBlock>> blocks() const;

private:
    struct State;
    explicit SalesCounter(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

} // namespace reports
