// Electronic invoicing against the local stand-in of the authority's services: authorising one
// stored sale (the request's round trip and its writes), and what the counter waits for after a
// sale is stored with invoicing on (handing it to the queue) beside the same store without it.
#include "AuthorizationQueue.h"
#include "Authorizer.h"
#include "FiscalStandIn.h"
#include "TestDatabase.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    FiscalStandIn standIn;
    FiscalShop shop = makeFiscalShop(standIn, dir.filePath(QStringLiteral("shop")));
    TestDatabase db{QStringLiteral("bench")};

    Fixture() { fiscaltest::setShop(db.dm.DB); }

    AuthorizerSetup setup(int ptoVta)
    {
        AuthorizerSetup s;
        s.wsaaUrl = standIn.wsaaUrl();
        s.wsfeUrl = standIn.wsfeUrl();
        s.keyPath = shop.keyPath;
        s.certificatePath = shop.certificatePath;
        s.ticketPath = dir.filePath(QStringLiteral("wsaa.ta"));
        s.extraAuthorities = standIn.authority();
        s.ptoVta = ptoVta;
        return s;
    }
};

Fixture &fixture()
{
    static Fixture *f = new Fixture;
    return *f;
}

using Clock = std::chrono::steady_clock;

double micros(Clock::time_point from)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - from).count();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

void report(benchmark::State &state, const std::vector<double> &figure,
            const std::vector<double> &floor)
{
    const double f = median(figure);
    const double b = median(floor);
    state.counters["median_us"] = f;
    state.counters["floor_us"] = b;
    state.counters["ratio"] = b > 0 ? f / b : 0;
}

// One sale authorised (number asked, marked sent, FECAESolicitar, answer written), beside the
// floor: storing that sale with its row.
void BM_AuthorizeSale(benchmark::State &state)
{
    Fixture &f = fixture();
    Authorizer authorizer(f.db.dm.DB, f.setup(1));
    std::vector<double> figure, floor;
    for (auto _ : state) {
        auto start = Clock::now();
        const int idf = fiscaltest::storeSale(f.db.dm.DB, 1);
        floor.push_back(micros(start));
        start = Clock::now();
        const AuthorizationOutcome outcome = authorizer.authorize(idf);
        figure.push_back(micros(start));
        if (outcome.state != AuthorizationOutcome::Approved)
            state.SkipWithError(qPrintable(outcome.message));
    }
    report(state, figure, floor);
}

// From the sale stored to the counter ready: the store and the hand-over to the queue with
// invoicing on, beside the store alone (invoicing off). The queue works meanwhile on its thread.
void BM_SaleToCounterReady(benchmark::State &state)
{
    Fixture &f = fixture();
    AuthorizationQueue queue(TestDatabase::settingsFor(f.db.path), f.setup(2));
    std::vector<double> figure, floor, enqueue;
    bool on = true;
    for (auto _ : state) {
        const auto start = Clock::now();
        const int idf = fiscaltest::storeSale(f.db.dm.DB, 2, 6, on);
        if (on) {
            const auto handed = Clock::now();
            queue.enqueue(idf);
            enqueue.push_back(micros(handed));
            figure.push_back(micros(start));
        } else {
            floor.push_back(micros(start));
        }
        on = !on;
    }
    report(state, figure, floor);
    state.counters["enqueue_us"] = median(enqueue);
}

} // namespace

BENCHMARK(BM_AuthorizeSale)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_SaleToCounterReady)->Unit(benchmark::kMillisecond)->Iterations(200);
