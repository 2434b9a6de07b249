// The articles window and the import at scale: loading the rows of the window, a search by code,
// and importing 100,000 rows from CSV and from .xlsx. The number of articles in the database is
// TARVO_BENCH_ARTICLES (100,000 when unset).
#include "ArticleFields.h"
#include "ArticleImport.h"
#include "ArticleRecords.h"
#include "BenchArticles.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

int articleCount()
{
    const int n = qEnvironmentVariableIntValue("TARVO_BENCH_ARTICLES");
    return n > 0 ? n : 100'000;
}

TestDatabase &database()
{
    static TestDatabase *t = [] {
        auto *db = new TestDatabase(QStringLiteral("bench"));
        bench::addArticles(db->dm.DB, articleCount());
        return db;
    }();
    return *t;
}

double peakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

void BM_WindowRows(benchmark::State &state)
{
    TestDatabase &t = database();
    for (auto _ : state) {
        ArticleRecords m(t.dm.DB);
        benchmark::DoNotOptimize(m.refresh());
    }
    state.counters["articles"] = articleCount();
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_WindowRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CodeLookup(benchmark::State &state)
{
    TestDatabase &t = database();
    int i = 0;
    for (auto _ : state) {
        const QString code = bench::scatteredCode(i++, articleCount());
        benchmark::DoNotOptimize(sql::inTransaction(t.dm.DB, [&] { return articles::idByCode(t.dm.DB, code); }));
    }
}
BENCHMARK(BM_CodeLookup)->Unit(benchmark::kMicrosecond);

void BM_SearchInWindow(benchmark::State &state)
{
    TestDatabase &t = database();
    ArticleRecords m(t.dm.DB);
    m.refresh();
    int i = 0;
    for (auto _ : state) {
        const QString code = bench::scatteredCode(i++, articleCount());
        benchmark::DoNotOptimize(m.buscar(code));
    }
}
BENCHMARK(BM_SearchInWindow)->Unit(benchmark::kMicrosecond);

constexpr int kImportRows = 100'000;

// The same rows as CSV (";" and decimal commas, as a supplier sends it) and as .xlsx (made by
// gnumeric from a comma-separated copy, so prices are numbers).
QString importFile(const QString &suffix)
{
    const QString base = TestDatabase::scratchFolder() + QStringLiteral("/bench");
    const QString csv = base + QStringLiteral(".csv");
    if (!QFile::exists(csv)) {
        QFile semicolons(csv);
        QFile commas(base + QStringLiteral("-comas.csv"));
        semicolons.open(QIODevice::WriteOnly);
        commas.open(QIODevice::WriteOnly);
        semicolons.write("CODIGO;DESCRIPCION;PRECIO;RUBRO\n");
        commas.write("CODIGO,DESCRIPCION,PRECIO,RUBRO\n");
        for (int i = 1; i <= kImportRows; ++i) {
            const QString row = QStringLiteral("%1;PRODUCTO DEL PROVEEDOR %2;%3,%4;RUBRO %5\n")
                                    .arg(5000000000000LL + i).arg(i).arg(i % 900 + 1)
                                    .arg(i % 100, 2, 10, QChar(u'0')).arg(i % 20);
            semicolons.write(row.toUtf8());
            commas.write(QString(row).replace(u',', u'.').replace(u';', u',').toUtf8());
        }
    }
    if (suffix == QLatin1String("csv"))
        return csv;
    const QString xlsx = base + QStringLiteral(".xlsx");
    if (!QFile::exists(xlsx))
        QProcess::execute(QStringLiteral("ssconvert"), {base + QStringLiteral("-comas.csv"), xlsx});
    return xlsx;
}

void BM_Import(benchmark::State &state, ImportReader::Kind kind, const char *suffix)
{
    const QString file = importFile(QLatin1String(suffix));
    ImportSettings s;
    s.tipo = kind;
    s.filaInicial = 2;
    s.separadorCampos = kind == ImportReader::Kind::Csv ? u';' : u',';
    s.columnas = {{"CODIGO", kind == ImportReader::Kind::Csv ? "1" : "A"},
                  {"DESCRIPCION", kind == ImportReader::Kind::Csv ? "2" : "B"},
                  {"PRECIO_VTA", kind == ImportReader::Kind::Csv ? "3" : "C"},
                  {"RUBRO", kind == ImportReader::Kind::Csv ? "4" : "D"}};
    for (auto _ : state) {
        state.PauseTiming();
        TestDatabase t(QStringLiteral("import"));
        state.ResumeTiming();
        const ImportResult r = ArticleImport(t.dm.DB, s).run(file);
        if (!r.stored || r.imported != kImportRows)
            state.SkipWithError(qPrintable(r.error + r.summary()));
    }
    state.counters["rows"] = kImportRows;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK_CAPTURE(BM_Import, csv, ImportReader::Kind::Csv, "csv")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Import, xlsx, ImportReader::Kind::Xlsx, "xlsx")->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
