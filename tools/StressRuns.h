#pragma once

#include "StressSales.h"

#include <functional>

// The two stress runs over tarvo_sale_loop (path in `program`): a register killed again and
// again while it stores, and several registers storing at once through the server.
namespace stress {

struct KillFigures
{
    int kills = 0;
    int committed = 0;    // sales the loops printed as committed
    int failedChecks = 0; // checks after a kill that found anything wrong
    Findings last;        // the check after the last kill
    QString error;        // a loop that could not run (the database did not open, ...)
};

// Starts the loop on the database, kills it with SIGKILL after a random time once it has opened
// the database, checks the database, and again, `kills` times. `progress` gets a line per kill.
KillFigures killRun(const QString &program, const QString &database, int kills, quint32 seed,
                    const std::function<void(const QString &)> &progress = {});

struct LoadFigures
{
    int registers = 0;
    int stored = 0;
    double seconds = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    // The floor: a transaction that changes one row and commits, alone on the same database.
    double bareCommitP50Ms = 0;
    qint64 retries = 0;
    Findings findings;
    QString error; // a register that stopped before its last sale, with its message

    double salesPerSecond() const { return seconds > 0 ? stored / seconds : 0; }
    QString summary() const;
};

// Times `commits` bare commits on the database (bareCommitP50Ms), then starts `registers` loops
// of `sales` sales each on it, lets them store together and checks the database after them.
LoadFigures loadRun(const QString &program, const QString &database, int registers, int sales,
                    quint32 seed);

} // namespace stress
