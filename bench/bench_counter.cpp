// Barcode entry, the price lookup's search by description and storing a sale, against a database
// of 100,000 articles (or the database named
// by TARVO_BENCH_DB, for instance two years of a shop from tools/generate-shop.sh), each compared
// with the bare statements doing the same database work on the same connection.
#include "BenchArticles.h"
#include "CashRegister.h"
#include "FbStatement.h"
#include "FbStatus.h"
#include "IniFile.h"
#include "OpenSale.h"
#include "Options.h"
#include "ReadingConnection.h"
#include "SaleCounter.h"
#include "SaleStore.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

struct BenchDatabase
{
    ~BenchDatabase()
    {
        dm.close();
        if (madeForServer.isEmpty())
            return;
        QFile::remove(madeForServer);
        // and the copy an upgrade of it would have written beside it
        const QFileInfo made(madeForServer);
        for (const QString &backup :
             made.dir().entryList({made.completeBaseName() + QStringLiteral("-*.fbk")}))
            QFile::remove(made.dir().filePath(backup));
    }
    Tdm dm{QStringLiteral("bench")};
    int articles = 100'000;
    // With TARVO_BENCH_SERVER=1, the file made for the run, reached through 127.0.0.1:3050.
    QString madeForServer;
};

// TARVO_BENCH_SERVER=1 goes through the server on 127.0.0.1 (its password in
// TARVO_TEST_SERVER_PASSWORD); without TARVO_BENCH_DB, the database is then made under
// /work/shops and removed at the end.
BenchDatabase &database()
{
    static BenchDatabase *t = [] {
        auto *b = new BenchDatabase;
        QString given = qEnvironmentVariable("TARVO_BENCH_DB");
        const bool server = qEnvironmentVariableIntValue("TARVO_BENCH_SERVER") == 1;
        const bool fresh = given.isEmpty();
        if (fresh && server) {
            given = b->madeForServer = QStringLiteral("/work/shops/store-bench-%1.fdb")
                                           .arg(QCoreApplication::applicationPid());
            QFile::copy(TestDatabase::freshFile(), given);
            Tdm filling(QStringLiteral("bench-filling"));
            filling.open(TestDatabase::settingsFor(given));
            bench::addArticles(filling.DB, b->articles);
        }
        b->dm.open(server ? TestDatabase::settingsFor(given, true)
                          : TestDatabase::settingsFor(fresh ? TestDatabase::freshFile() : given));
        if (fresh && !server)
            bench::addArticles(b->dm.DB, b->articles);
        else if (!fresh)
            b->articles = sql::inTransaction(b->dm.DB, [&] {
                return sql::firstValue(b->dm.DB,
                                       "SELECT GEN_ID(GEN_ARTICULOS_ID, 0) FROM RDB$DATABASE")
                    .toInt();
            });
        return b;
    }();
    static const int removeAtExit = std::atexit([] { delete t; });
    Q_UNUSED(removeAtExit);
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

// What one store cost: wall and CPU time of this process (with the embedded engine, the
// database's work too) and the write calls it made (with forced writes, every page the database
// writes is a synchronous write). Through the server, the CPU time is the client's alone and the
// writes are the server's: not printed.
struct Cost
{
    double wallMs = 0;
    double cpuMs = 0;
    double writes = 0;
};

qint64 writeCalls()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("syscw:"))
            return line.mid(6).trimmed().toLongLong();
    return 0;
}

template <class Work>
Cost measure(Work &&work)
{
    timespec cpu0;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
    const qint64 writes0 = writeCalls();
    const auto wall0 = std::chrono::steady_clock::now();
    work();
    const auto wall1 = std::chrono::steady_clock::now();
    const qint64 writes1 = writeCalls();
    timespec cpu1;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
    return {std::chrono::duration<double, std::milli>(wall1 - wall0).count(),
            double(cpu1.tv_sec - cpu0.tv_sec) * 1e3 + double(cpu1.tv_nsec - cpu0.tv_nsec) / 1e6,
            double(writes1 - writes0)};
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The floor of a store: the same rows (the document, its payment, the lines, each article's
// stock once, in the order of the ids) written by plain INSERT and UPDATE statements, each
// prepared once on the same attachment and run with its values, in one transaction.
class BareStore
{
public:
    explicit BareStore(const QSqlDatabase &db)
    {
        const QVariant h = db.driver()->handle();
        m_db = *static_cast<const isc_db_handle *>(h.constData());
    }
    ~BareStore()
    {
        ISC_STATUS_ARRAY ignored;
        for (fb::Statement *s : {&m_marks, &m_doc, &m_pay, &m_line, &m_stock})
            isc_dsql_free_statement(ignored, &s->handle, DSQL_drop);
    }

    void store(const OpenSale &sale, const Usuario &op, const QDateTime &when)
    {
        static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency,
                                   isc_tpb_wait};
        isc_tr_handle tr = 0;
        check(isc_start_transaction(m_status, &tr, 1, &m_db, short(sizeof tpb), tpb));
        prepareOnce(tr);
        run(tr, m_marks);
        const QDate fecha = when.date();
        fb::bind(m_doc, {fecha, sale.customerId(), sale.letter(), sale.total().toDouble(),
                         when.time(), op.id, sale.token(), 0.0, caja::kPorDefecto});
        check(isc_dsql_execute2(m_status, &tr, &m_doc.handle, SQL_DIALECT_V6, m_doc.in.da(),
                                m_doc.out.da()));
        const int idf = fb::row(m_doc).value(0).toInt();
        fb::bind(m_pay, {idf, 1, sale.total().toDouble()});
        run(tr, m_pay);
        QMap<int, double> sold;
        for (const SaleLine &l : sale.linesInEntryOrder()) {
            fb::bind(m_line,
                     {idf, l.idArticulo, l.cantidad.toDouble(), l.precio.toDouble(), fecha, op.id,
                      l.iva.toDouble(), l.importeIva.toDouble(), l.idRubro, l.descripcion});
            run(tr, m_line);
            sold[l.idArticulo] += l.cantidad.toDouble();
        }
        for (auto it = sold.cbegin(); it != sold.cend(); ++it) {
            fb::bind(m_stock, {it.value(), it.key()});
            run(tr, m_stock);
        }
        check(isc_commit_transaction(m_status, &tr));
    }

private:
    void check(ISC_STATUS failed)
    {
        if (failed)
            qFatal("bare store: %s", qPrintable(fbStatusText(m_status)));
    }
    void run(isc_tr_handle &tr, fb::Statement &s)
    {
        check(isc_dsql_execute(m_status, &tr, &s.handle, SQL_DIALECT_V6, s.in.da()));
    }
    void prepareOnce(isc_tr_handle &tr)
    {
        if (m_doc.handle)
            return;
        const std::pair<fb::Statement *, const char *> statements[] = {
            {&m_doc, "INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, ID_CLIENTE, LETRA, COSTO_TOTAL, "
                     "TOTAL, HORA, ID_OPERADOR, TOKEN_VENTA, VUELTO, CAJA) VALUES (0, 0, ?, ?, ?, "
                     "NULL, ?, ?, ?, ?, ?, ?) RETURNING IDF"},
            {&m_pay, "INSERT INTO PAGOS (ID, IDF, ID_MEDIO, IMPORTE) VALUES (0, ?, ?, ?)"},
            {&m_line, "INSERT INTO DETALLE_DOC (IDD, IDFAC, IDART, CANTIDAD, PRECIO_VTA, FECHA, "
                      "OPERADOR, IVA, IMPORTE_IVA, IDRUB, DESCRIPCION) VALUES (0, ?, ?, ?, ?, ?, "
                      "?, ?, ?, ?, ?)"},
            {&m_stock, "UPDATE ARTICULOS SET CANTIDAD_V = COALESCE(CANTIDAD_V, 0) + ?, "
                       "EN_DOCUMENTOS = 1 WHERE ID = ?"},
            // The articles marked with their stock, as the store does, not line by line.
            {&m_marks, "EXECUTE BLOCK AS DECLARE M INTEGER; BEGIN M = RDB$SET_CONTEXT("
                       "'USER_TRANSACTION', 'ARTICULOS_MARCADOS', 1); END"}};
        for (const auto &[s, text] : statements)
            check(!fb::prepare(m_status, &m_db, &tr, *s, QString::fromLatin1(text)));
    }

    ISC_STATUS_ARRAY m_status{};
    isc_db_handle m_db = 0;
    fb::Statement m_marks;
    fb::Statement m_doc;
    fb::Statement m_pay;
    fb::Statement m_line;
    fb::Statement m_stock;
};

// A sale of 20 scanned articles stored by the program, each beside its floor (BareStore) writing
// a sale of 20 other articles, one after the other in the same run. Prints the medians of wall
// time, CPU time and write calls of both and their ratios.
void BM_StoreSale20(benchmark::State &state)
{
    BenchDatabase &t = database();
    BenchCounter c;
    auto &[sale, settings, options, counter] = c;
    BareStore bare(t.dm.DB);
    const Usuario op{1, "ADM", "ADMINISTRADOR"};
    int next = 0;
    const auto fill = [&] {
        // A new sale each time: the same one would be found stored already, by its token.
        sale.clear();
        for (int i = 0; i < 20; ++i)
            counter.IngresarCodigo(codeOf(next++), Quantity::fromUnits(1000), 0);
    };
    std::vector<double> wall, cpu, writes, floorWall, floorCpu, floorWrites;
    for (auto _ : state) {
        state.PauseTiming();
        fill();
        state.ResumeTiming();
        const Cost store = measure(
            [&] { benchmark::DoNotOptimize(GuardarDocumento(t.dm.DB, sale, op).idf); });
        state.PauseTiming();
        fill();
        const Cost floor = measure([&] { bare.store(sale, op, QDateTime::currentDateTime()); });
        state.ResumeTiming();
        wall.push_back(store.wallMs);
        cpu.push_back(store.cpuMs);
        writes.push_back(store.writes);
        floorWall.push_back(floor.wallMs);
        floorCpu.push_back(floor.cpuMs);
        floorWrites.push_back(floor.writes);
    }
    const auto put = [&](const char *name, const std::vector<double> &figure,
                         const std::vector<double> &floor) {
        const double f = medianOf(figure);
        const double b = medianOf(floor);
        state.counters[std::string(name)] = f;
        state.counters[std::string(name) + "_floor"] = b;
        state.counters[std::string(name) + "_ratio"] = b > 0 ? f / b : 0;
    };
    put("wall_ms", wall, floorWall);
    put("cpu_ms", cpu, floorCpu);
    if (!t.dm.DB.databaseName().contains(u':'))
        put("writes", writes, floorWrites);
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
BENCHMARK(BM_StoreSale20)->Unit(benchmark::kMillisecond)->Iterations(60);
