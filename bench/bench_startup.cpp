// Start-up up to the login dialog on the screen, the splash hold excluded: opening the database,
// creating every window, loading the options, showing the login dialog; and the memory the
// program holds once the main window is up. On a fresh database, or on TARVO_BENCH_DB when set
// (for instance two years of a shop from tools/generate-shop.sh).
#include "IniFile.h"
#include "ProcessMemory.h"
#include "Programa.h"
#include "TFMain.h"
#include "TFentrar.h"
#include "TestDatabase.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

QString databaseFile()
{
    const QString given = qEnvironmentVariable("TARVO_BENCH_DB");
    return given.isEmpty() ? TestDatabase::freshFile() : given;
}

// The program as main() starts it, on the given database file.
struct Started
{
    explicit Started(const QString &file)
        : ini(TestDatabase::scratchFolder() + "/bench.ini")
    {
        ini.setValue("Database", "Database", file);
        p.create();
    }
    IniFile ini;
    Programa p{ini};
};

void BM_StartToLogin(benchmark::State &state)
{
    const QString file = databaseFile();
    for (auto _ : state) {
        Started s(file);
        TFentrar login(s.p.dm.DB, "ADM", "958");
        login.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(login.isVisible());
    }
}

// What the program holds once the cashier has logged in and the counter is on the screen; run it
// alone (--benchmark_filter=Resident), as the program starts it once.
void BM_ResidentAfterLogin(benchmark::State &state)
{
    const QString file = databaseFile();
    for (auto _ : state) {
        Started s(file);
        s.p.FMain->show();
        s.p.FMain->loadLogo();
        QApplication::processEvents();
        state.counters["resident_MB"] = bench::residentMb();
    }
}

} // namespace

BENCHMARK(BM_StartToLogin)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ResidentAfterLogin)->Unit(benchmark::kMillisecond)->Iterations(1);
