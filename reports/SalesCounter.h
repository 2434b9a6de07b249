#pragma once

#include "SalesReport.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace reports {

// Counts a listing on a worker thread with its own connection to the database, so the first
// page shows while a long listing is counted. The connection is opened, used and closed on the
// worker. Destroying the counter cancels it and returns at once: a count under way is left to
// finish on the worker, which then closes its connection and drops the result.
class SalesCounter
{
public:
    // source: an open connection whose settings the worker's own connection copies. delay
    // holds the worker back before it counts (a cancel ends the wait), for tests.
    SalesCounter(const QSqlDatabase &source, const SalesListing &listing,
                 std::chrono::milliseconds delay = {});
    ~SalesCounter();
    SalesCounter(const SalesCounter &) = delete;
    SalesCounter &operator=(const SalesCounter &) = delete;

    bool finished() const;
    // The count, once finished without an error.
    std::optional<SalesCount> result() const;
    // Why the count failed, in Spanish; empty otherwise.
    QString error() const;
    void cancel();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace reports
