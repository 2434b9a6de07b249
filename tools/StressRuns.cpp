/*
 * Drives stress runs of the sale loop program as child processes. killRun starts one loop at a
 * time, kills it at a random moment and checks the database after each kill. loadRun starts
 * several loops held at a start signal, releases them together, and measures throughput and
 * per-sale times against a bare commit. Both read the loops' standard output through parse, which
 * keeps whole lines of "number micros lines" and a final "done retries", and both hand the merged
 * number-to-lines map to check.
 */
#include "StressRuns.h"

#include "DbError.h"
#include "Sql.h"
#include "Tdm.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace stress {

namespace {

constexpr int kStartTimeoutMs = 60000;

// What a loop printed: only whole lines count (a kill may cut the last one).
struct LoopOutput
{
    QHash<int, int> committed; // NUMERO -> lines
    // One time per sale line, in microseconds.
    QList<qint64> micros;
    qint64 retries = -1; // -1 until "done"
};

LoopOutput parse(const QByteArray &text)
{
    LoopOutput out;
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast(); // after the last newline: empty, or a line cut short
    for (const QByteArray &line : std::as_const(lines)) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 2 && fields.at(0) == "done") {
            out.retries = fields.at(1).toLongLong();
        } else if (fields.size() == 3) {
            // A number printed twice keeps its last line count and a single entry.
            out.committed.insert(fields.at(0).toInt(), fields.at(2).toInt());
            out.micros << fields.at(1).toLongLong();
        }
    }
    return out;
}

// Starts the loop and waits for its "ready". Returns the loop's message when it did not start.
QString startLoop(QProcess &loop, const QString &program, const QStringList &args)
{
    loop.start(program, args);
    // Waits for a whole line; if nothing arrives within kStartTimeoutMs, the loop is killed and
    // its standard error becomes the message.
    while (!loop.canReadLine()) {
        if (!loop.waitForReadyRead(kStartTimeoutMs)) {
            loop.kill();
            loop.waitForFinished();
            return QStringLiteral("%1 no abrió la base de datos: %2")
                .arg(program, QString::fromUtf8(loop.readAllStandardError()).trimmed());
        }
    }
    const QByteArray first = loop.readLine().trimmed();
    if (first != "ready")
        return QStringLiteral("%1 escribió \"%2\" en vez de \"ready\"")
            .arg(program, QString::fromUtf8(first));
    return {};
}

double percentile(const QList<qint64> &sorted, double p)
{
    if (sorted.isEmpty())
        return 0;
    // Nearest rank: index ceil(p·n) − 1, clamped; n = 200 and p = 0.99 give index 197, returned in
    // milliseconds.
    const qsizetype at = qBound<qsizetype>(0, qsizetype(std::ceil(p * sorted.size())) - 1,
                                           sorted.size() - 1);
    return double(sorted.at(at)) / 1000.0;
}

// The median, in milliseconds, of `commits` transactions that each change one row and commit:
// what any stored sale waits for at the least.
double bareCommitP50(const DatabaseSettings &settings, int commits)
{
    Tdm dm(QStringLiteral("bare-commit"));
    dm.open(settings);
    QList<qint64> micros;
    for (int i = 0; i < commits; ++i) {
        QElapsedTimer t;
        t.start();
        sql::inTransaction(dm.DB, [&] {
            // The no-op update still changes a row, so each commit has something to write.
            sql::execDirect(dm.DB, QStringLiteral("UPDATE VERSION_ESQUEMA SET VERSION = VERSION"));
        });
        micros << t.nsecsElapsed() / 1000;
    }
    std::sort(micros.begin(), micros.end());
    return percentile(micros, 0.50);
}

} // namespace

KillFigures killRun(const QString &program, const QString &database, int kills, quint32 seed,
                    const std::function<void(const QString &)> &progress)
{
    KillFigures f;
    QHash<int, int> committed;
    QRandomGenerator random(seed);
    const DatabaseSettings settings = settingsFor(database);
    for (int k = 0; k < kills; ++k) {
        QProcess loop;
        // Each loop gets a fresh seed from the run's generator.
        f.error = startLoop(loop, program,
                            {database, QString::number(random.generate()), QStringLiteral("0")});
        if (!f.error.isEmpty())
            break;
        // Once the first sale is in, the kill lands anywhere in the next two or so, whatever the
        // load of the machine makes a sale take.
        QElapsedTimer firstSale;
        firstSale.start();
        // The "ready" line is already read, so this waits for the first sale's line or the
        // timeout.
        while (!loop.canReadLine() && loop.waitForReadyRead(kStartTimeoutMs)) {}
        QThread::msleep(random.bounded(quint32(2 * firstSale.elapsed() + 1)));
        loop.kill();
        loop.waitForFinished();
        // A loop that ended by itself before the kill is an error, since the kill is what is
        // tested.
        if (loop.exitStatus() != QProcess::CrashExit) {
            f.error = QStringLiteral("%1 terminó antes de matarlo: %2")
                          .arg(program, QString::fromUtf8(loop.readAllStandardError()).trimmed());
            break;
        }
        ++f.kills;
        // Accumulates over kills, so each check covers every number printed by all loops killed so
        // far.
        committed.insert(parse(loop.readAllStandardOutput()).committed);
        try {
            f.last = check(settings, committed);
        } catch (const DbError &e) {
            f.error = QStringLiteral("Después de matarlo %1 veces: %2")
                          .arg(f.kills)
                          .arg(e.technicalText());
            break;
        }
        if (!f.last.clean())
            ++f.failedChecks;
        if (progress)
            progress(QStringLiteral("muerte %1: %2").arg(f.kills).arg(f.last.summary()));
    }
    // Distinct numbers printed across all kills.
    f.committed = int(committed.size());
    return f;
}

QString LoadFigures::summary() const
{
    return QStringLiteral("%1 cajas: %2 ventas en %3 s = %4 ventas/s, p50 %5 ms, p99 %6 ms, "
                          "un commit solo p50 %7 ms (venta/commit %8), reintentos %9; %10")
        .arg(registers)
        .arg(stored)
        .arg(seconds, 0, 'f', 2)
        .arg(salesPerSecond(), 0, 'f', 0)
        .arg(p50Ms, 0, 'f', 1)
        .arg(p99Ms, 0, 'f', 1)
        .arg(bareCommitP50Ms, 0, 'f', 1)
        .arg(bareCommitP50Ms > 0 ? p50Ms / bareCommitP50Ms : 0, 0, 'f', 2)
        .arg(retries)
        .arg(findings.summary());
}

LoadFigures loadRun(const QString &program, const QString &database, int registers, int sales,
                    quint32 seed)
{
    LoadFigures f;
    f.registers = registers;
    // Measured before any loop starts, so the loops do not compete with it.
    f.bareCommitP50Ms = bareCommitP50(settingsFor(database), 200);
    std::vector<std::unique_ptr<QProcess>> loops;
    // --wait-go holds each loop after "ready" until it reads "go"; the first start failure stops
    // further starts and returns.
    for (int i = 0; i < registers && f.error.isEmpty(); ++i) {
        loops.push_back(std::make_unique<QProcess>());
        f.error = startLoop(*loops.back(), program,
                            {database, QString::number(seed + quint32(i)), QString::number(sales),
                             QStringLiteral("--wait-go")});
    }
    if (!f.error.isEmpty())
        return f;
    QElapsedTimer wall;
    // Timed from just before the go lines, so start-up is excluded.
    wall.start();
    for (const auto &loop : loops)
        loop->write("go\n");
    QHash<int, int> committed;
    QList<qint64> micros;
    for (const auto &loop : loops) {
        loop->waitForFinished(-1);
        const LoopOutput out = parse(loop->readAllStandardOutput());
        // A loop that never printed "done" gives its standard error as the error; only the first
        // such loop's text is kept.
        if (out.retries < 0 && f.error.isEmpty())
            f.error = QString::fromUtf8(loop->readAllStandardError()).trimmed();
        f.retries += qMax<qint64>(out.retries, 0);
        committed.insert(out.committed);
        micros << out.micros;
    }
    f.seconds = double(wall.nsecsElapsed()) / 1e9;
    // Every sale line, duplicates included; for example 1000 lines over 998 distinct numbers add 2
    // duplicates below.
    f.stored = int(micros.size());
    std::sort(micros.begin(), micros.end());
    f.p50Ms = percentile(micros, 0.50);
    f.p99Ms = percentile(micros, 0.99);
    f.findings = check(settingsFor(database), committed);
    // Two loops printing the same number would have collapsed into one entry above.
    f.findings.duplicateNumbers += int(micros.size() - committed.size());
    return f;
}

} // namespace stress
