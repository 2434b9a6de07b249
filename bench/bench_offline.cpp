// A register's local copy against the shop's server: the first copy of every copied table, timed
// beside its floor (the bare read of the same rows through the same driver and the bare insert of
// them into an empty embedded file, in the same run); a scan on the copy beside the same scan on
// the server; and a sale's store with the change counter's triggers on and off.
//
// TARVO_BENCH_DB names a database file the server on 127.0.0.1:3050 reads by path (for instance a
// copy of two years of a shop from tools/generate-shop.sh); without it, a fresh file of 100,000
// articles. TARVO_TEST_SERVER_PASSWORD is the server's password.
#include "Articles.h"
#include "BenchArticles.h"
#include "CopiedTables.h"
#include "LocalCopy.h"
#include "OpenSale.h"
#include "ReadingConnection.h"
#include "SaleStore.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

struct BenchServer
{
    DatabaseSettings settings;
    Tdm dm{QStringLiteral("bench")};
    int articles = 100'000;
};

// A database the bench may change: an older one is brought to the current layout without the
// backup copy the program makes first.
BenchServer &server()
{
    static BenchServer *b = [] {
        try {
            auto *s = new BenchServer;
            const QString given = qEnvironmentVariable("TARVO_BENCH_DB");
            const QString file = given.isEmpty() ? TestDatabase::freshFile() : given;
            s->settings = TestDatabase::settingsFor(file, true);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"),
                                                            "bench-upgrade");
                db.setDatabaseName(s->settings.database);
                db.setUserName(s->settings.user);
                db.setPassword(s->settings.password);
                db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
                if (!db.open())
                    qFatal("cannot open %s", qPrintable(s->settings.database));
                if (const int v = schema::version(db); v < schema::kCurrentVersion)
                    schema::upgrade(db, v);
                db.close();
            }
            QSqlDatabase::removeDatabase("bench-upgrade");
            s->dm.open(s->settings);
            if (given.isEmpty())
                bench::addArticles(s->dm.DB, s->articles);
            else
                s->articles = sql::inTransaction(s->dm.DB, [&] {
                    return sql::firstValue(s->dm.DB,
                                           "SELECT GEN_ID(GEN_ARTICULOS_ID, 0) FROM RDB$DATABASE")
                        .toInt();
                });
            return s;
        } catch (const DbError &e) {
            qFatal("%s", qPrintable(e.technicalText()));
        }
    }();
    return *b;
}

QString copyFile()
{
    return TestDatabase::scratchFolder() + QStringLiteral("/copia-local.fdb");
}

double secondsSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// The floor of the first copy: every copied table read through the same driver in one snapshot,
// and each row of the two large ones (the articles and their search text) inserted one by one by
// a prepared statement into a table of the same columns, without indexes or triggers, of an empty
// embedded file, in one transaction (the other tables, a few rows, are only read).
double bareCopySeconds(qint64 &rows)
{
    const QString file = TestDatabase::scratchFolder() + QStringLiteral("/vacia.fdb");
    QFile::remove(file);
    const DatabaseSettings local = TestDatabase::settingsFor(file);
    Tdm::createEmptyDatabase(file, local.user, local.password, QStringLiteral("UTF8"));
    // Not through Tdm, which would give the file the program's schema.
    struct Empty
    {
        QSqlDatabase DB;
        void close()
        {
            DB.close();
            DB = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("bench-vacia"));
        }
    } empty{QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("bench-vacia"))};
    empty.DB.setDatabaseName(file);
    empty.DB.setUserName(local.user);
    empty.DB.setPassword(local.password);
    empty.DB.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!empty.DB.open())
        throw DbError(QStringLiteral("No se pudo abrir %1.").arg(file), empty.DB.lastError());
    // The two large tables' copied columns, typed as the server has them.
    const std::pair<QString, QString> plain[] = {
        {QStringLiteral("ARTICULOS"),
         QStringLiteral("ID INTEGER, CODIGO CHAR(15), DESCRIPCION VARCHAR(60), COSTO "
                        "NUMERIC(9,2), PRECIO_VTA NUMERIC(9,2), PRECIO_VTA_2 NUMERIC(9,2), IVA "
                        "NUMERIC(4,2), ID_RUBRO INTEGER, COD_EXTRA VARCHAR(15), FOTO INTEGER")},
        {QStringLiteral("ARTICULOS_BUSQUEDA"),
         QStringLiteral("ID INTEGER, DESCRIPCION VARCHAR(60)")},
    };
    for (const auto &[name, columns] : plain)
        sql::execDirect(empty.DB, QStringLiteral("CREATE TABLE %1 (%2)").arg(name, columns));
    QElapsedTimer t;
    t.start();
    rows = 0;
    BenchServer &s = server();
    {
        sql::Transaction snapshot(s.dm.DB);
        sql::Transaction tx(empty.DB);
        for (const CopiedTable &table : copiedTables::all()) {
            QSqlQuery read(s.dm.DB);
            read.setForwardOnly(true);
            read.prepare(table.selectSql(false));
            sql::exec(read);
            const int columns = table.columns.size();
            const bool large = std::any_of(std::begin(plain), std::end(plain),
                                           [&](const auto &p) { return p.first == table.name; });
            QSqlQuery write(empty.DB);
            if (large)
                write = sql::prepare(
                    empty.DB,
                    QStringLiteral("INSERT INTO %1 VALUES (%2)")
                        .arg(table.name, QStringList(columns, "?").join(QStringLiteral(", "))));
            while (read.next()) {
                for (int c = 0; c < columns; ++c) {
                    const QVariant v = read.value(c);
                    if (large)
                        write.bindValue(c, v);
                }
                if (large)
                    sql::exec(write);
                ++rows;
            }
        }
        tx.commit();
    }
    const double seconds = secondsSince(t);
    empty.close();
    QFile::remove(file);
    return seconds;
}

void BM_FirstCopy(benchmark::State &state)
{
    BenchServer &s = server();
    for (auto _ : state)
        try {
            QFile::remove(copyFile());
            QElapsedTimer t;
            t.start();
            LocalCopy copy(s.settings, copyFile());
            const LocalCopy::Result r = copy.refresh();
            const double seconds = secondsSince(t);
            qint64 bareRows = 0;
            const double floor = bareCopySeconds(bareRows);
            state.counters["copy_s"] = seconds;
            state.counters["floor_s"] = floor;
            state.counters["ratio"] = floor > 0 ? seconds / floor : 0;
            state.counters["rows"] = double(r.rows);
            state.counters["floor_rows"] = double(bareRows);
        } catch (const DbError &e) {
            state.SkipWithError(qPrintable(e.technicalText()));
        }
}

// Median microseconds of a scan by code through a kept reading attachment to db.
double scanMicros(const QSqlDatabase &db, int articles, int count)
{
    ReadingConnection reading(db);
    std::vector<double> us;
    for (int i = 0; i < count; ++i) {
        const QString code = bench::scatteredCode(i, articles);
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(articulos::porCodigo(reading, code).has_value());
        us.push_back(double(t.nsecsElapsed()) / 1e3);
    }
    std::sort(us.begin(), us.end());
    return us[us.size() / 2];
}

// The same register's scan of the same articles, on the server and on its local copy (made by
// BM_FirstCopy, or now).
void BM_ScanOfflineAgainstOnline(benchmark::State &state)
{
    BenchServer &s = server();
    if (!QFile::exists(copyFile()))
        LocalCopy(s.settings, copyFile()).refresh();
    Tdm local(QStringLiteral("bench-copia"));
    local.open(LocalCopy::settingsOf(copyFile()));
    for (auto _ : state) {
        const double online = scanMicros(s.dm.DB, s.articles, 2000);
        const double offline = scanMicros(local.DB, s.articles, 2000);
        state.counters["online_us"] = online;
        state.counters["offline_us"] = offline;
        state.counters["ratio"] = online > 0 ? offline / online : 0;
    }
}

// A sale of 20 articles stored on the server with the change counter's triggers on the articles
// active, then inactive (the store as before the counter), in turns.
void BM_StoreWithAndWithoutCounter(benchmark::State &state)
{
    BenchServer &s = server();
    const Usuario op{1, "ADM", "ADMINISTRADOR"};
    int next = 0;
    const auto storeMs = [&](int sales) {
        std::vector<double> ms;
        for (int n = 0; n < sales; ++n) {
            OpenSale sale;
            for (int i = 0; i < 20; ++i)
                sale.addLine(SaleLine::article(
                    *articulos::porCodigo(s.dm.DB, bench::scatteredCode(next++, s.articles)),
                    Quantity::fromUnits(1000)));
            QElapsedTimer t;
            t.start();
            GuardarDocumento(s.dm.DB, sale, op);
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    };
    const auto counter = [&](bool on) {
        sql::execDirect(s.dm.DB,
                        QStringLiteral("ALTER TRIGGER ARTICULOS_CAMBIO_BIUD %1")
                            .arg(on ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
    };
    for (auto _ : state) {
        double with = 0;
        double without = 0;
        for (int round = 0; round < 3; ++round) {
            counter(false);
            without += storeMs(30);
            counter(true);
            with += storeMs(30);
        }
        state.counters["with_counter_ms"] = with / 3;
        state.counters["without_counter_ms"] = without / 3;
        state.counters["ratio"] = without > 0 ? with / without : 0;
    }
}

} // namespace

BENCHMARK(BM_FirstCopy)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ScanOfflineAgainstOnline)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StoreWithAndWithoutCounter)->Unit(benchmark::kMillisecond)->Iterations(1);
