// The articles window and the import at scale: opening the window, its first and last rows, a
// search by code, and importing rows from CSV and from .xlsx. The articles are those of the
// database file TARVO_BENCH_DB when set (give a copy: opening it brings its tables up to date),
// otherwise of a fresh database with TARVO_BENCH_ARTICLES articles (100,000 when unset); the rows
// imported, TARVO_BENCH_IMPORT (100,000 when unset). Run under xvfb-run to time the window as it
// is drawn on a screen.
#include "ArticleFields.h"
#include "ArticleImport.h"
#include "ArticleRecords.h"
#include "BenchArticles.h"
#include "Sql.h"
#include "TFART.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

struct BenchDatabase
{
    Tdm dm{QStringLiteral("bench")};
    int articles = 0;
};

BenchDatabase &database()
{
    static BenchDatabase *t = [] {
        auto *b = new BenchDatabase;
        const QString given = qEnvironmentVariable("TARVO_BENCH_DB");
        b->dm.open(TestDatabase::settingsFor(given.isEmpty() ? TestDatabase::freshFile() : given));
        if (given.isEmpty()) {
            const int n = qEnvironmentVariableIntValue("TARVO_BENCH_ARTICLES");
            b->articles = n > 0 ? n : 100'000;
            bench::addArticles(b->dm.DB, b->articles);
        } else {
            b->articles = sql::inTransaction(b->dm.DB, [&] {
                return sql::firstValue(b->dm.DB, "SELECT MAX(ID) FROM ARTICULOS").toInt();
            });
        }
        return b;
    }();
    return *t;
}

int articleCount()
{
    return database().articles;
}

double peakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

void BM_WindowOpens(benchmark::State &state);

// Each iteration: the list of a window just opened, its first rows read, then action on it.
template <class Action>
void eachNewList(benchmark::State &state, Action action)
{
    BenchDatabase &t = database();
    for (auto _ : state) {
        ArticleRecords m(t.dm.DB);
        if (!m.refresh())
            state.SkipWithError("refresh failed");
        action(m);
    }
}

void BM_WindowRows(benchmark::State &state)
{
    eachNewList(state, [](ArticleRecords &) {});
    state.counters["articles"] = articleCount();
    state.counters["peak_MB"] = peakMegabytes();
}
// The first opening in the program, before anything else drew or read the articles: the fonts
// and the style loaded, the database's pages read from the disk for the first time.
BENCHMARK(BM_WindowOpens)
    ->Name("BM_WindowOpensFirst")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_WindowRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// What "Ultimo registro" and a search near the end cost when every page up to the row was loaded
// into the list, as before the list was a window found by key: the pages from the first to the
// last, one after another.
void BM_WindowEveryPage(benchmark::State &state)
{
    eachNewList(state, [&](ArticleRecords &m) {
        while (m.canFetchMore())
            m.fetchMore();
        state.counters["rows"] = m.rowCount();
    });
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_WindowEveryPage)->Unit(benchmark::kMillisecond)->Iterations(1);

// "Ultimo registro" in a window just opened.
void BM_WindowLast(benchmark::State &state)
{
    eachNewList(state, [&](ArticleRecords &m) {
        if (!m.last())
            state.SkipWithError("last failed");
    });
}
BENCHMARK(BM_WindowLast)->Unit(benchmark::kMillisecond)->Iterations(3);

// A search in a window just opened that lands near the end of the table.
void BM_WindowSearchNearEnd(benchmark::State &state)
{
    int i = 0;
    eachNewList(state, [&](ArticleRecords &m) {
        if (!m.buscar(bench::codeOf(articleCount() - 10 - i++)))
            state.SkipWithError("not found");
    });
}
BENCHMARK(BM_WindowSearchNearEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

// The window shown with its list page in front, until the list is painted.
void BM_WindowOpens(benchmark::State &state)
{
    BenchDatabase &t = database();
    for (auto _ : state) {
        TFART w(t.dm.DB);
        auto *list = w.findChild<QTableView *>(QStringLiteral("DBGrid1"));
        w.findChild<QTabWidget *>(QStringLiteral("pager"))->setCurrentWidget(list);
        w.show();
        QApplication::processEvents();
        list->viewport()->repaint();
        state.PauseTiming();
        w.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowOpens)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CodeLookup(benchmark::State &state)
{
    BenchDatabase &t = database();
    int i = 0;
    for (auto _ : state) {
        const QString code = bench::scatteredCode(i++, articleCount());
        benchmark::DoNotOptimize(
            sql::inTransaction(t.dm.DB, [&] { return articles::idByCode(t.dm.DB, code); }));
    }
}
BENCHMARK(BM_CodeLookup)->Unit(benchmark::kMicrosecond);

void BM_SearchInWindow(benchmark::State &state)
{
    BenchDatabase &t = database();
    ArticleRecords m(t.dm.DB);
    m.refresh();
    int i = 0;
    for (auto _ : state) {
        const QString code = bench::scatteredCode(i++, articleCount());
        benchmark::DoNotOptimize(m.buscar(code));
    }
}
BENCHMARK(BM_SearchInWindow)->Unit(benchmark::kMicrosecond);

// A search typed into the window shown with its list in front: the rows read around the article,
// the list moved to it and painted.
void BM_SearchInShownWindow(benchmark::State &state)
{
    BenchDatabase &t = database();
    TFART w(t.dm.DB);
    auto *list = w.findChild<QTableView *>(QStringLiteral("DBGrid1"));
    auto *search = w.findChild<QLineEdit *>(QStringLiteral("Ebusca"));
    w.findChild<QTabWidget *>(QStringLiteral("pager"))->setCurrentWidget(list);
    w.show();
    QApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        search->setText(bench::scatteredCode(i++, articleCount()));
        w.Btn_buscarClick();
        // Painted once: what the repaint draws is no longer due when the events run.
        list->viewport()->repaint();
        QApplication::processEvents();
    }
    if (!w.records().lastError().isEmpty())
        state.SkipWithError(qPrintable(w.records().lastError()));
}
BENCHMARK(BM_SearchInShownWindow)->Unit(benchmark::kMicrosecond);

int importRows()
{
    const int n = qEnvironmentVariableIntValue("TARVO_BENCH_IMPORT");
    return n > 0 ? n : 100'000;
}

// The same rows as CSV (";" and decimal commas, as a supplier sends it) and as .xlsx (written by
// libxlsxwriter in a program of its own, with the texts in the shared strings as spreadsheet
// programs write them, every description a different one).
QString importFile(const QString &suffix)
{
    const int rows = importRows();
    const QString base = TestDatabase::scratchFolder() + QStringLiteral("/bench-%1").arg(rows);
    const QString csv = base + QStringLiteral(".csv");
    const QString xlsx = base + QStringLiteral(".xlsx");
    if (QFile::exists(suffix == QLatin1String("csv") ? csv : xlsx))
        return suffix == QLatin1String("csv") ? csv : xlsx;
    QFile semicolons(csv);
    semicolons.open(QIODevice::WriteOnly);
    QProcess writer;
    if (suffix != QLatin1String("csv")) {
        writer.start(QStringLiteral(TARVO_XLSX_FIXTURE), {xlsx, QStringLiteral("Lista")});
        writer.waitForStarted();
        writer.write("CODIGO\tDESCRIPCION\tPRECIO\tRUBRO\n");
    }
    semicolons.write("CODIGO;DESCRIPCION;PRECIO;RUBRO\n");
    for (int i = 1; i <= rows; ++i) {
        const QString code = QString::number(5000000000000LL + i);
        const QString description = QStringLiteral("PRODUCTO DEL PROVEEDOR %1").arg(i);
        const QString price =
            QStringLiteral("%1,%2").arg(i % 900 + 1).arg(i % 100, 2, 10, QChar(u'0'));
        const QString rubro = QStringLiteral("RUBRO %1").arg(i % 20);
        semicolons.write(QStringList{code, description, price, rubro}.join(u';').toUtf8() + '\n');
        if (writer.state() == QProcess::Running) {
            writer.write(QStringList{QStringLiteral("n:") + code, description,
                                     QStringLiteral("n:") + QString(price).replace(u',', u'.'),
                                     rubro}
                             .join(u'\t')
                             .toUtf8()
                         + '\n');
            while (writer.bytesToWrite() > (1 << 20))
                writer.waitForBytesWritten(-1);
        }
    }
    if (writer.state() == QProcess::Running) {
        writer.closeWriteChannel();
        writer.waitForFinished(-1);
    }
    return suffix == QLatin1String("csv") ? csv : xlsx;
}

void BM_Import(benchmark::State &state, ImportReader::Kind kind, const char *suffix)
{
    const QString file = importFile(QLatin1String(suffix));
    ImportSettings s;
    s.tipo = kind;
    s.filaInicial = 2;
    const bool csv = kind == ImportReader::Kind::Csv;
    s.separadorCampos = u';';
    s.columnas = {{"CODIGO", csv ? "1" : "A"},
                  {"DESCRIPCION", csv ? "2" : "B"},
                  {"PRECIO_VTA", csv ? "3" : "C"},
                  {"RUBRO", csv ? "4" : "D"}};
    for (auto _ : state) {
        state.PauseTiming();
        TestDatabase t(QStringLiteral("import"));
        state.ResumeTiming();
        const ImportResult r = ArticleImport(t.dm.DB, s).run(file);
        if (!r.stored || r.imported != importRows())
            state.SkipWithError(qPrintable(r.error + r.summary()));
    }
    state.counters["rows"] = importRows();
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK_CAPTURE(BM_Import, csv, ImportReader::Kind::Csv, "csv")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Import, xlsx, ImportReader::Kind::Xlsx, "xlsx")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace
