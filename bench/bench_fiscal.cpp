// Electronic invoicing against the local stand-in of the authority's services: authorising one
// stored sale (the request's round trip and its writes), and what the cashier waits for after
// "OK" with invoicing on and off, each beside the bare store of the same sale.
#include "Authorizer.h"
#include "CounterFixture.h"
#include "FiscalDocument.h"
#include "FiscalSettings.h"
#include "FiscalStandIn.h"
#include "ProgramFixture.h"
#include "TFMain.h"
#include "TcobrarDlg.h"
#include "TestDatabase.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>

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

// The whole program at the counter: from "OK" in the payment dialog to the counter ready for
// the next scan (sale stored, emptied, dialog closed), with invoicing on (the queue authorising
// against the stand-in meanwhile, on its thread) or off, beside the floor: the bare store of the
// same sale, with its row for the authority when on, in the same run.
void okToCounterReady(benchmark::State &state, bool on)
{
    Fixture &f = fixture();
    programfixture::ProgramSettings settings(QStringLiteral("CAJA1"));
    FiscalSettings fs;
    fs.activa = on;
    fs.urlWsaa = f.standIn.wsaaUrl();
    fs.urlWsfe = f.standIn.wsfeUrl();
    fs.puntoDeVenta = on ? 3 : 4;
    fs.write(settings.file);
    // The shop's key and certificate where the program looks for them.
    for (const auto &[from, to] :
         {std::pair{f.shop.keyPath, FiscalSettings::keyFile()},
          std::pair{f.shop.certificatePath, FiscalSettings::certificateFile()}}) {
        QFile::remove(to);
        QFile::copy(from, to);
    }
    Programa p(settings.file);
    p.create();
    counterfixture::addArticles(p.dm.DB);
    fiscaltest::setShop(p.dm.DB);
    p.usuario = Usuario{1, QStringLiteral("ADM"), QStringLiteral("ADMINISTRADOR")};
    p.fiscal.extraAuthorities = f.standIn.authority();
    if (!p.fiscal.apply().isEmpty() || p.fiscal.activa() != on) {
        state.SkipWithError("la cola no arrancó");
        return;
    }
    p.FMain->show();
    // Milk at 21 % and bread at 10.5 %, as scanned (the scans are not what is timed here).
    const QList<Articulo> articles{counterfixture::articulo(p.dm.DB, QStringLiteral("779")),
                                   counterfixture::articulo(p.dm.DB, QStringLiteral("123"))};
    const auto ringUp = [&] {
        for (const Articulo &a : articles)
            p.sale.addLine(SaleLine::article(a, counterfixture::units(1)));
    };
    std::vector<double> figure, floor;
    for (auto _ : state) {
        state.PauseTiming();
        ringUp();
        p.cobrarDlg->show();
        p.cobrarDlg->findChild<QCheckBox *>(QStringLiteral("Chk1"))->setChecked(false);
        state.ResumeTiming();
        auto start = Clock::now();
        p.cobrarDlg->findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        figure.push_back(micros(start));
        state.PauseTiming();
        if (!p.sale.isEmpty() || p.cobrarDlg->isVisible())
            state.SkipWithError("la venta no se guardó");
        ringUp();
        DatosDeCobro datos;
        datos.caja = p.options.caja();
        start = Clock::now();
        if (on)
            datos.fiscal = fiscalDocument::para(p.dm.DB, p.sale, fs);
        GuardarDocumento(p.dm.DB, p.sale, p.usuario, datos);
        floor.push_back(micros(start));
        p.sale.clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    report(state, figure, floor);
}

void BM_OkToCounterReadyInvoicingOn(benchmark::State &state)
{
    okToCounterReady(state, true);
}

void BM_OkToCounterReadyInvoicingOff(benchmark::State &state)
{
    okToCounterReady(state, false);
}

} // namespace

BENCHMARK(BM_AuthorizeSale)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_OkToCounterReadyInvoicingOn)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_OkToCounterReadyInvoicingOff)->Unit(benchmark::kMillisecond)->Iterations(100);
