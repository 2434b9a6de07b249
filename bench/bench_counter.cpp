// Barcode entry and storing a sale, against a database of 100,000 articles (or the database named
// by TARVO_BENCH_DB, for instance two years of a shop from tools/generate-shop.sh), each compared
// with the bare statements doing the same database work on the same connection.
#include "BenchArticles.h"
#include "OpenSale.h"
#include "IniFile.h"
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
                return sql::firstValue(b->dm.DB, "SELECT GEN_ID(GEN_ARTICULOS_ID, 0) FROM RDB$DATABASE").toInt();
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
        m_us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - m_start).count());
    }
    void report(benchmark::State &state)
    {
        std::sort(m_us.begin(), m_us.end());
        if (m_us.empty())
            return;
        state.counters["median_us"] = m_us[m_us.size() / 2];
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
        q.prepare("SELECT ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, ID_RUBRO FROM ARTICULOS WHERE CODIGO = :cod");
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
        const auto row = reading.firstRow(
            "SELECT ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, ID_RUBRO FROM ARTICULOS WHERE CODIGO = ?",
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
            h.prepare("INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, ID_CLIENTE, LETRA, TOTAL, HORA, ID_OPERADOR, "
                      "TOKEN_VENTA, FORMA_PAGO, PAGO_EFECTIVO, PAGO_TARJETA, VUELTO, CAJA) VALUES (0, 0, "
                      "CURRENT_DATE, 1, 'C', 200, CURRENT_TIME, 1, :tok, 0, 200, 0, 0, 'CAJA1') RETURNING IDF");
            h.bindValue(":tok", token);
            h.exec();
            h.next();
            const int idf = h.value(0).toInt();
            QSqlQuery l(t.dm.DB);
            l.prepare("INSERT INTO DETALLE_DOC (IDD, IDFAC, IDART, CANTIDAD, PRECIO_VTA, FECHA, OPERADOR, IVA, "
                      "IMPORTE_IVA, IDRUB, DESCRIPCION) VALUES (0, :f, :a, 1, 10, CURRENT_DATE, 1, 21, 2.1, 1, 'X')");
            QSqlQuery s(t.dm.DB);
            s.prepare("UPDATE ARTICULOS SET CANTIDAD_V = COALESCE(CANTIDAD_V, 0) + 1 WHERE ID = :id");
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

BENCHMARK(BM_BarcodeEntry)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareKeptLookup)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareLookup)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StoreSale20)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareInserts20)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
