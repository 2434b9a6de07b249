// Start-up up to the login dialog on the screen, the splash hold excluded: opening the database,
// creating every window, loading the options, showing the login dialog.
#include "IniFile.h"
#include "Programa.h"
#include "TFentrar.h"
#include "TestDatabase.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

void BM_StartToLogin(benchmark::State &state)
{
    const QString file = TestDatabase::freshFile();
    for (auto _ : state) {
        IniFile ini(TestDatabase::scratchFolder() + "/bench.ini");
        ini.setValue("Database", "Database", file);
        Programa p(ini);
        p.create();
        TFentrar login(p.dm.DB, "ADM", "958");
        login.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(login.isVisible());
    }
}

} // namespace

BENCHMARK(BM_StartToLogin)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
