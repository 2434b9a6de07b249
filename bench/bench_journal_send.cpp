// The journal of a register that sold while its server was away, sent when the server comes back:
// 1,000 sales sent to the server on 127.0.0.1 (each read from the local copy, stored on the
// server by its token and number, and deleted from the copy once committed), against the floor
// of the same 1,000 sales stored online, one after the other, in the same run, a tenth of each
// in turn. The server's
// database is TARVO_BENCH_DB when set (give a copy: it is reached through the server and its
// schema brought up to date; two years of a shop from tools/generate-shop.sh), else a fresh one
// of the stress articles. Needs TARVO_TEST_SERVER_PASSWORD.
#include "Cobro.h"
#include "DbError.h"
#include "JournalSender.h"
#include "OpenSale.h"
#include "RegisterSeries.h"
#include "SaleStore.h"
#include "Sql.h"
#include "StressSales.h"
#include "Tdm.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSales = 1000;
const Usuario kOperador{1, QStringLiteral("ADM"), QStringLiteral("ADMINISTRADOR")};

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A hundred of the server's articles, as the counter reads them.
QList<Articulo> someArticles(const QSqlDatabase &db)
{
    const QStringList codes = sql::inTransaction(db, [&] {
        QStringList out;
        QSqlQuery q = sql::run(
            db, QStringLiteral("SELECT FIRST 100 CODIGO FROM ARTICULOS WHERE CODIGO IS NOT NULL "
                               "ORDER BY ID"));
        while (q.next())
            out << q.value(0).toString().trimmed();
        return out;
    });
    QList<Articulo> out;
    for (const QString &code : codes)
        if (const auto a = articulos::porCodigo(db, code))
            out << *a;
    if (out.size() < stress::kArticles)
        throw DbError(QStringLiteral("La base tiene menos de 100 artículos con código."));
    return out;
}

std::vector<std::unique_ptr<OpenSale>> ringUp(const QList<Articulo> &articles)
{
    QRandomGenerator random(20261214);
    std::vector<std::unique_ptr<OpenSale>> sales;
    for (int i = 0; i < kSales; ++i) {
        sales.push_back(std::make_unique<OpenSale>());
        stress::ringUp(articles, *sales.back(), random);
    }
    return sales;
}

void BM_SendJournal(benchmark::State &state)
{
    if (qEnvironmentVariableIsEmpty("TARVO_TEST_SERVER_PASSWORD")) {
        state.SkipWithError("TARVO_TEST_SERVER_PASSWORD not set: no server to send to");
        return;
    }
    QTemporaryDir scratch;
    QString serverFile = qEnvironmentVariable("TARVO_BENCH_DB");
    if (serverFile.isEmpty()) {
        serverFile = scratch.filePath(QStringLiteral("servidor.gdb"));
        stress::createDatabase(serverFile);
    }
    const QString localFile = scratch.filePath(QStringLiteral("copia-local.gdb"));
    stress::createDatabase(localFile);
    Tdm server(QStringLiteral("servidor"));
    server.open(stress::settingsFor(QStringLiteral("localhost:") + serverFile));
    Tdm local(QStringLiteral("copia"));
    local.open(stress::settingsFor(localFile));
    const QList<Articulo> articles = someArticles(server.DB);
    DatosDeCobro online;
    online.caja = QStringLiteral("BENCH-EN-LINEA");
    DatosDeCobro away;
    away.caja = QStringLiteral("BENCH-SIN-SERVIDOR");
    serieCaja::continuarLocal(local.DB, away.caja, 7,
                              serieCaja::registrar(server.DB, away.caja, 7));

    double sendMs = 0;
    double onlineMs = 0;
    int rounds = 0;
    for (auto _ : state) {
        // The same sales twice over (the same lines, each its own token): stored online, and
        // stored in the journal to be sent.
        const auto storedOnline = ringUp(articles);
        const auto journalled = ringUp(articles);
        // By tenths, each stored online and then sent from the journal, so that both meet the
        // same load of a shared machine.
        for (int from = 0; from < kSales; from += kSales / 10) {
            auto start = Clock::now();
            for (int i = from; i < from + kSales / 10; ++i)
                GuardarDocumento(server.DB, *storedOnline[i], kOperador, online);
            onlineMs += msSince(start);

            state.PauseTiming();
            for (int i = from; i < from + kSales / 10; ++i)
                GuardarDocumento(local.DB, *journalled[i], kOperador, away);
            state.ResumeTiming();
            start = Clock::now();
            benchmark::DoNotOptimize(journal::enviar(server.DB, local.DB, {away.caja, 7, 7}));
            sendMs += msSince(start);
        }
        ++rounds;
    }
    state.counters["send_1000_ms"] = sendMs / rounds;
    state.counters["floor_online_1000_ms"] = onlineMs / rounds;
    state.counters["ratio"] = onlineMs > 0 ? sendMs / onlineMs : 0;
    state.counters["send_per_sale_ms"] = sendMs / rounds / kSales;
    server.close();
    local.close();
}

} // namespace

BENCHMARK(BM_SendJournal)->Iterations(1)->Unit(benchmark::kMillisecond);
