// A line rung up with the open sale's journal: the record written and forced to the disk before
// the line shows. Its floor is the disk doing the same: the same bytes appended to a file and
// fdatasync'ed, in the same run and the same folder. Run it where the data folder is (the working
// folder is used): the figure is the disk's.
#include "OpenSale.h"
#include "SaleJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double microsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// What the journal did, done bare: open, append, fdatasync, close.
void appendBare(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    benchmark::DoNotOptimize(::write(fd, bytes.constData(), size_t(bytes.size())));
    ::fdatasync(fd);
    ::close(fd);
}

void BM_JournalledLine(benchmark::State &state)
{
    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/bench-journal-XXXXXX"));
    SaleJournal journal(SaleJournal::pathFor(folder.path(), QStringLiteral("CAJA1")));
    OpenSale sale;
    journal.restore(sale);
    const QByteArray bare = QFile::encodeName(folder.filePath(QStringLiteral("bare")));
    std::vector<double> line;
    std::vector<double> floor;
    int i = 0;
    for (auto _ : state) {
        const qint64 before = QFileInfo(journal.path()).size();
        const SaleLine l = SaleLine::manual(QStringLiteral("VARIOS"), Money::fromUnits(100 + i++),
                                            1);
        auto start = Clock::now();
        benchmark::DoNotOptimize(sale.addLine(l));
        line.push_back(microsSince(start));

        state.PauseTiming();
        QFile written(journal.path());
        written.open(QIODevice::ReadOnly);
        written.seek(before);
        const QByteArray record = written.readAll();
        state.ResumeTiming();
        start = Clock::now();
        appendBare(bare, record);
        floor.push_back(microsSince(start));

        if (sale.rowCount() >= 50) {
            state.PauseTiming();
            sale.clear();
            QFile::remove(QString::fromLocal8Bit(bare));
            state.ResumeTiming();
        }
    }
    sale.clear();
    state.counters["median_us"] = median(line);
    state.counters["floor_median_us"] = median(floor);
    state.counters["ratio"] = median(floor) > 0 ? median(line) / median(floor) : 0;
}

} // namespace

BENCHMARK(BM_JournalledLine)->Iterations(400)->Unit(benchmark::kMicrosecond);
