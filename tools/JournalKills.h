#pragma once

#include "StressSales.h"

#include <functional>

// The sender of a register's journal killed again and again while it sends: every sale must
// reach the server once, whatever the moment of the kill.
namespace stress {

// The register whose journal the runs fill and send, with its series claimed on the server; its
// point of sale is its series' number.
inline const QString kJournalCaja = QStringLiteral("CAJA1");
constexpr int kJournalSerie = 1;

struct JournalKillFigures
{
    int sales = 0;   // sales in the journal at the start
    int kills = 0;   // senders killed while they still had sales to send
    int lost = 0;    // sales neither on the server nor in the journal, after any kill
    int doubled = 0; // documents on the server beyond one per sale, after any kill
    int left = 0;    // sales still in the journal at the end
    Findings last;   // the server, checked once everything was sent
    QString error;

    bool clean() const { return error.isEmpty() && lost + doubled + left == 0 && last.clean(); }
    QString summary() const;
};

// Stores `sales` sales of the stress articles in the journal of the local copy `local` (an
// embedded file) as kJournalCaja's, claims its series on the server's database `server` (made
// by createDatabase, reached as the stress runs reach it), then starts the sender `program` on it
// and kills it after a random time, `kills` times, checking after each kill that every sale is on
// the server or still in the journal and none is on the server twice. Then a last sender sends
// the rest, and the server is checked as after the stress runs. `progress` gets a line per kill.
JournalKillFigures journalKillRun(const QString &program, const QString &server,
                                  const QString &local, int sales, int kills, quint32 seed,
                                  const std::function<void(const QString &)> &progress = {});

} // namespace stress
