// Barcode entry, the price lookup's search by description and storing a sale, against a database
// of 100,000 articles (or the database named
// by TARVO_BENCH_DB, for instance two years of a shop from tools/generate-shop.sh), each compared
// with the bare statements doing the same database work on the same connection.
#include "BenchArticles.h"
#include "IniFile.h"
#include "OpenSale.h"
#include "Options.h"
#include "ReadingConnection.h"
#include "SaleCounter.h"
#include "SaleStore.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

struct BenchDatabase
{
    Tdm dm{QStringLiteral("bench")};
    int articles = 100'000;
};

BenchDatabase &database()
{
    static BenchDatabase *t = [] {
        auto *b = new BenchDatabase;
        const QString given = qEnvironmentVariable("TARVO_BENCH_DB");
        b->dm.open(TestDatabase::settingsFor(given.isEmpty() ? TestDatabase::freshFile() : given));
        if (given.isEmpty())
            bench::addArticles(b->dm.DB, b->articles);
        else
            b->articles = sql::inTransaction(b->dm.DB, [&] {
                return sql::firstValue(b->dm.DB,
                                       "SELECT GEN_ID(GEN_ARTICULOS_ID, 0) FROM RDB$DATABASE")
                    .toInt();
            });
        return b;
    }();
    return *t;
}

// Times each iteration by hand, so the report carries the median and the 99th percentile.
class Percentiles
{
public:
    void start() { m_start = std::chrono::steady_clock::now(); }
    void stop()
    {
        m_us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - m_start)
                .count());
    }
    double median()
    {
        std::sort(m_us.begin(), m_us.end());
        return m_us.empty() ? 0 : m_us[m_us.size() / 2];
    }
    void report(benchmark::State &state)
    {
        if (m_us.empty())
            return;
        state.counters["median_us"] = median();
        state.counters["p99_us"] = m_us[std::min(m_us.size() - 1, m_us.size() * 99 / 100)];
    }

private:
    std::chrono::steady_clock::time_point m_start;
    std::vector<double> m_us;
};

QString codeOf(int i)
{
    return bench::scatteredCode(i, database().articles);
}

// The counter over the bench's database, with the options' defaults.
struct BenchCounter
{
    OpenSale sale;
    IniFile settings{TestDatabase::scratchFolder() + QStringLiteral("/bench.ini")};
    const Options options{settings};
    SaleCounter counter{database().dm, sale, options};
};

void BM_BarcodeEntry(benchmark::State &state)
{
    BenchCounter c;
    auto &[sale, settings, options, counter] = c;
    int i = 0;
    Percentiles p;
    for (auto _ : state) {
        p.start();
        const auto r = counter.IngresarCodigo(codeOf(i++), Quantity::fromUnits(1000), 0);
        p.stop();
        benchmark::DoNotOptimize(r.added);
        if (sale.rowCount() > 200) {
            state.PauseTiming();
            sale.clear();
            state.ResumeTiming();
        }
    }
    p.report(state);
}

// The same lookup as a bare prepared statement in a transaction of its own, prepare and commit
// included: what each scan cost before scans had their own attachment.
void BM_BareLookup(benchmark::State &state)
{
    BenchDatabase &t = database();
    int i = 0;
    Percentiles p;
    for (auto _ : state) {
        p.start();
        t.dm.DB.transaction();
        QSqlQuery q(t.dm.DB);
        q.prepare("SELECT ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, ID_RUBRO FROM ARTICULOS WHERE "
                  "CODIGO = :cod");
        q.bindValue(":cod", codeOf(i++));
        q.exec();
        benchmark::DoNotOptimize(q.next());
        q.finish();
        t.dm.DB.commit();
        p.stop();
    }
    p.report(state);
}

// The bare statement of the counter's scans: the same query, prepared once, on an attachment whose
// read-only transaction stays open.
void BM_BareKeptLookup(benchmark::State &state)
{
    BenchDatabase &t = database();
    ReadingConnection reading(t.dm.DB);
    int i = 0;
    Percentiles p;
    for (auto _ : state) {
        p.start();
        const auto row = reading.firstRow("SELECT ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, "
                                          "ID_RUBRO FROM ARTICULOS WHERE CODIGO = ?",
                                          {codeOf(i++)});
        p.stop();
        benchmark::DoNotOptimize(row.has_value());
    }
    p.report(state);
}

void BM_StoreSale20(benchmark::State &state)
{
    BenchDatabase &t = database();
    BenchCounter c;
    auto &[sale, settings, options, counter] = c;
    const Usuario op{1, "ADM", "ADMINISTRADOR"};
    int next = 0;
    for (auto _ : state) {
        // A new sale each time: the same one would be found stored already, by its token.
        state.PauseTiming();
        sale.clear();
        for (int i = 0; i < 20; ++i)
            counter.IngresarCodigo(codeOf(next++), Quantity::fromUnits(1000), 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(GuardarDocumento(t.dm.DB, sale, op).idf);
    }
}

// The price lookup's search by description (contiene: anywhere in it, else at its start), timed
// beside the bare statement it runs, read row by row on the same connection in a transaction of
// its own: the floor. Prints both medians and their ratio.
void descriptionSearch(benchmark::State &state, bool contiene)
{
    BenchCounter c;
    BenchDatabase &t = database();
    const QString bare =
        QStringLiteral("SELECT a.ID, a.CODIGO, a.DESCRIPCION, a.PRECIO_VTA, a.IVA, a.ID_RUBRO FROM "
                       "ARTICULOS a "
                       "JOIN ARTICULOS_BUSQUEDA b ON b.ID = a.ID "
                       "WHERE b.DESCRIPCION LIKE TEXTO_BUSQUEDA(CAST(:des AS VARCHAR(62))) %1"
                       "ORDER BY b.DESCRIPCION, a.ID")
            .arg(contiene ? QString()
                          : QStringLiteral("AND b.DESCRIPCION STARTING WITH "
                                           "TEXTO_BUSQUEDA(CAST(:ini AS VARCHAR(62))) "));
    int i = 0;
    Percentiles figure;
    Percentiles floor;
    qint64 found = 0;
    for (auto _ : state) {
        // A number of five digits: at 1,000,000 articles, eleven begin with "ARTICULO n" or
        // contain "ULO n". Typed in lower case, as an imported list may have stored them.
        const QString n = QString::number(10'000 + bench::scatteredId(i++, 89'999));
        const QString text = (contiene ? QStringLiteral("ulo ") : QStringLiteral("articulo ")) + n;
        figure.start();
        found += c.counter.BuscarPorDescripcion(text, contiene).size();
        figure.stop();
        state.PauseTiming();
        floor.start();
        t.dm.DB.transaction();
        {
            QSqlQuery q(t.dm.DB);
            q.prepare(bare);
            if (!contiene)
                q.bindValue(":ini", text);
            q.bindValue(":des", SaleCounter::patronDescripcion(text, contiene));
            q.exec();
            while (q.next())
                benchmark::DoNotOptimize(q.value(0));
        }
        t.dm.DB.commit();
        floor.stop();
        state.ResumeTiming();
    }
    const double ms = figure.median() / 1000.0;
    const double floorMs = floor.median() / 1000.0;
    state.counters["median_ms"] = ms;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = floorMs > 0 ? ms / floorMs : 0;
    state.counters["found"] = double(found) / double(std::max<qint64>(1, state.iterations()));
}

void BM_DescriptionBegins(benchmark::State &state)
{
    descriptionSearch(state, false);
}

void BM_DescriptionContains(benchmark::State &state)
{
    descriptionSearch(state, true);
}

// The same inserts and stock updates with one commit, by bare statements, one a row.
void BM_BareInserts20(benchmark::State &state)
{
    BenchDatabase &t = database();
    int next = 100'000; // articles the store above did not touch, as it found them
    for (auto _ : state) {
        // The same rows as the store above: the same articles in the same order, the token,
        // the payment and the register.
        state.PauseTiming();
        QList<int> ids;
        for (int i = 0; i < 20; ++i)
            ids << bench::scatteredId(next++, t.articles);
        std::sort(ids.begin(), ids.end());
        const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
        state.ResumeTiming();
        t.dm.DB.transaction();
        {
            QSqlQuery h(t.dm.DB);
            h.prepare(
                "INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, ID_CLIENTE, LETRA, TOTAL, HORA, "
                "ID_OPERADOR, "
                "TOKEN_VENTA, VUELTO, CAJA) VALUES (0, 0, "
                "CURRENT_DATE, 1, 'C', 200, CURRENT_TIME, 1, :tok, 0, 'CAJA1') RETURNING IDF");
            h.bindValue(":tok", token);
            h.exec();
            h.next();
            const int idf = h.value(0).toInt();
            QSqlQuery p(t.dm.DB);
            p.prepare("INSERT INTO PAGOS (ID, IDF, ID_MEDIO, IMPORTE) VALUES (0, :f, 1, 200)");
            p.bindValue(":f", idf);
            p.exec();
            QSqlQuery l(t.dm.DB);
            l.prepare("INSERT INTO DETALLE_DOC (IDD, IDFAC, IDART, CANTIDAD, PRECIO_VTA, FECHA, "
                      "OPERADOR, IVA, "
                      "IMPORTE_IVA, IDRUB, DESCRIPCION) VALUES (0, :f, :a, 1, 10, CURRENT_DATE, 1, "
                      "21, 2.1, 1, 'X')");
            QSqlQuery s(t.dm.DB);
            s.prepare(
                "UPDATE ARTICULOS SET CANTIDAD_V = COALESCE(CANTIDAD_V, 0) + 1 WHERE ID = :id");
            for (const int id : std::as_const(ids)) {
                l.bindValue(":f", idf);
                l.bindValue(":a", id);
                l.exec();
            }
            for (const int id : std::as_const(ids)) {
                s.bindValue(":id", id);
                s.exec();
            }
        }
        t.dm.DB.commit();
    }
}

} // namespace

BENCHMARK(BM_BarcodeEntry)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareKeptLookup)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareLookup)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DescriptionBegins)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DescriptionContains)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StoreSale20)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareInserts20)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
