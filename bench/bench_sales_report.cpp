#include "ProcessMemory.h"
#include "SalesChart.h"
#include "SalesCounter.h"
#include "SalesExport.h"
#include "SalesPages.h"
#include "SalesReport.h"
#include "SalesSql.h"
#include "ShopGenerator.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <ctime>

using namespace reports;

// The sales report over a generated database. TARVO_BENCH_DOCS documents (100,000 unless set)
// of five lines each, spread over 2025 and 2026; the file is kept as TARVO_BENCH_DB when that is
// set, so later runs skip the generation.
namespace {

// The shop of the generator with 5,000 articles in 50 categories and 20 users; 90 % of the
// documents belong to "OPERADOR 2", so its year holds nearly half the lines, as in a shop with
// one cashier.
shopgen::ShopSize shopSize()
{
    shopgen::ShopSize size;
    size.articles = 5000;
    size.customers = 1;
    size.users = 20;
    const int docs = qEnvironmentVariableIntValue("TARVO_BENCH_DOCS");
    size.documents = docs > 0 ? docs : 100000;
    return size;
}

Tdm &database()
{
    static Tdm dm(QStringLiteral("bench"));
    // Closed with the application, while the database driver still exists.
    static const bool closes = [] {
        qAddPostRoutine([] { dm.close(); });
        return true;
    }();
    Q_UNUSED(closes);
    static const bool ready = [] {
        QString path = qEnvironmentVariable("TARVO_BENCH_DB");
        const bool exists = !path.isEmpty() && QFile::exists(path);
        if (path.isEmpty())
            path = TestDatabase::freshFile();
        else if (!exists)
            QFile::copy(TestDatabase::freshFile(), path);
        dm.open(TestDatabase::settingsFor(path));
        if (!exists)
            shopgen::generate(dm.DB, shopSize());
        return true;
    }();
    Q_UNUSED(ready);
    return dm;
}

// What "Mostrar Informe" does before the preview appears: open the listing (counts, total and
// summary), draw the chart, read and lay out page `shown` (the last when negative) and paint it.
void showPage(const SalesRequest &request, benchmark::State &state, int shown = 0)
{
    const SalesReport report(database().DB);
    QImage page(1123, 794, QImage::Format_RGB32); // A4 landscape at 96 dpi
    qint64 lines = 0;
    int count = 0;
    for (auto _ : state) {
        const auto listing = report.open(request, nullptr);
        const QImage chart = listing->summary ? chartImage(*listing->summary, QSize(1100, 234))
                                              : QImage();
        const auto pages = salesPageSource(report, *listing, chart, nullptr);
        page.fill(Qt::white);
        QPainter painter(&page);
        count = pages->count;
        renderPage(painter, pages->page(shown < 0 ? count - 1 : shown), 0, page.rect());
        lines = listing->lineCount;
    }
    state.counters["lines"] = double(lines);
    state.counters["pages"] = double(count);
    state.counters["peak_MB"] = bench::peakResidentMb();
}

void showFirstPage(const SalesRequest &request, benchmark::State &state)
{
    showPage(request, state);
}

SalesRequest dayRequest()
{
    SalesRequest r;
    r.selection = SalesSelection::Date;
    r.date = QDate(2025, 9, 17);
    return r;
}

void BM_DayReportFirstPage(benchmark::State &state)
{
    showFirstPage(dayRequest(), state);
}
BENCHMARK(BM_DayReportFirstPage)->Unit(benchmark::kMillisecond);

// Ten days of the default database hold the lines of one day of a database ten times larger
// (1,000,000 documents over two years: about 1,370 documents and 6,850 lines a day).
void BM_TenDaysFirstPage(benchmark::State &state)
{
    SalesRequest r = dayRequest();
    r.period = true;
    r.from = r.date;
    r.to = r.date.addDays(9);
    showFirstPage(r, state);
}
BENCHMARK(BM_TenDaysFirstPage)->Unit(benchmark::kMillisecond);

// The parts of the day report: reading the lines and the summary, laying out all pages.
void BM_DayLoad(benchmark::State &state)
{
    const SalesReport report(database().DB);
    for (auto _ : state)
        benchmark::DoNotOptimize(report.load(dayRequest(), nullptr)->lines.rows.size());
}
BENCHMARK(BM_DayLoad)->Unit(benchmark::kMillisecond);

void BM_DayPrepare(benchmark::State &state)
{
    const auto listing = SalesReport(database().DB).load(dayRequest(), nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(prepareSalesReport(*listing, QImage(), nullptr)->pages.size());
}
BENCHMARK(BM_DayPrepare)->Unit(benchmark::kMillisecond);

SalesRequest operatorYear()
{
    SalesRequest r;
    r.selection = SalesSelection::Operator;
    r.text = QStringLiteral("OPERADOR 2");
    r.period = true;
    r.from = QDate(2025, 1, 1);
    r.to = QDate(2025, 12, 31);
    return r;
}

void BM_OperatorYearFirstPage(benchmark::State &state)
{
    showFirstPage(operatorYear(), state);
}
BENCHMARK(BM_OperatorYearFirstPage)->Unit(benchmark::kMillisecond)->Iterations(1);

// What "Mostrar Informe" does for a listing counted in the background: open it without its
// count, start the count on its own connection, read the first rows and paint page 1. The time
// until the count arrives is the counter "count_s", from the same start.
void firstPageWhileCounting(const SalesRequest &request, benchmark::State &state)
{
    const SalesReport report(database().DB);
    QImage page(1123, 794, QImage::Format_RGB32);
    double countSeconds = 0;
    qint64 lines = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const auto listing = report.open(request, nullptr, QDate::currentDate(),
                                         SalesCounting::Later);
        const SalesCounter counter(database().DB, *listing);
        const auto pages = leadingPageSource(*listing, report.leadingRows(*listing, 200), nullptr);
        page.fill(Qt::white);
        QPainter painter(&page);
        renderPage(painter, pages->page(0), 0, page.rect());
        state.PauseTiming();
        while (!counter.finished())
            QThread::msleep(5);
        countSeconds = clock.elapsed() / 1000.0;
        lines = counter.result() ? counter.result()->lineCount : -1;
        state.ResumeTiming();
    }
    state.counters["lines"] = double(lines);
    state.counters["count_s"] = countSeconds;
    state.counters["peak_MB"] = bench::peakResidentMb();
}

// The operator's year; a category (a fiftieth of the lines) and the credit notes (a hundredth
// of the documents) over the same year are sparser, their first rows take more blocks to find.
void BM_YearFirstPageWhileCounting(benchmark::State &state, SalesSelection selection,
                                   const char *text)
{
    SalesRequest r = operatorYear();
    r.selection = selection;
    r.text = QString::fromUtf8(text);
    firstPageWhileCounting(r, state);
}
BENCHMARK_CAPTURE(BM_YearFirstPageWhileCounting, operador, SalesSelection::Operator, "OPERADOR 2")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_YearFirstPageWhileCounting, rubro, SalesSelection::Category, "RUBRO 7")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_YearFirstPageWhileCounting, notas_credito, SalesSelection::Letter, "NC")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The floor of a listing's count: the database counting and summing its lines, bare.
double bareCountSeconds(const SalesRequest &request)
{
    const QSqlDatabase &db = database().DB;
    QElapsedTimer clock;
    clock.start();
    sql::inTransaction(db, [&] {
        QSqlQuery q = sql::prepare(db, QStringLiteral("SELECT COUNT(*), SUM(L.SUBTOTAL) "
                                                      "FROM DETALLE_DOC L JOIN DOCUMENTOS D ON "
                                                      "D.IDF = L.IDFAC JOIN USUARIOS U ON U.ID = "
                                                      "D.ID_OPERADOR WHERE U.NOMBRE = :OPE AND "
                                                      "D.FECHA BETWEEN :DESDE AND :HASTA"));
        q.bindValue(QStringLiteral(":OPE"), request.text);
        q.bindValue(QStringLiteral(":DESDE"), request.from);
        q.bindValue(QStringLiteral(":HASTA"), request.to);
        sql::exec(q);
        benchmark::DoNotOptimize(q.next() && q.value(0).toLongLong() > 0);
    });
    return clock.elapsed() / 1000.0;
}

// The CPU time of the whole process, every thread's, in seconds: a figure that other programs
// on the machine disturb less than the wall time.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void setFloor(benchmark::State &state, double seconds, double floorSeconds)
{
    state.counters["s"] = seconds;
    state.counters["floor_s"] = floorSeconds;
    state.counters["ratio"] = floorSeconds > 0 ? seconds / floorSeconds : 0;
}

// "Última" in the preview: the listing counted and its last rows read from its end. The floor:
// the bare count and sum of the same lines, before and after, the faster of the two; in wall
// time and in the CPU time of the process (all of it on this thread).
void BM_OperatorYearLastPage(benchmark::State &state)
{
    double cpu = processCpuSeconds();
    double floor = bareCountSeconds(operatorYear());
    double floorCpu = processCpuSeconds() - cpu;
    QElapsedTimer clock;
    clock.start();
    cpu = processCpuSeconds();
    showPage(operatorYear(), state, -1);
    const double seconds = clock.elapsed() / 1000.0;
    const double pageCpu = processCpuSeconds() - cpu;
    cpu = processCpuSeconds();
    floor = qMin(floor, bareCountSeconds(operatorYear()));
    floorCpu = qMin(floorCpu, processCpuSeconds() - cpu);
    setFloor(state, seconds, floor);
    state.counters["cpu_s"] = pageCpu;
    state.counters["floor_cpu_s"] = floorCpu;
    state.counters["cpu_ratio"] = pageCpu / floorCpu;
}
BENCHMARK(BM_OperatorYearLastPage)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor of reading a listing: the export's own SELECT over all its documents at once, each
// value of each row taken from the driver.
double bareReadSeconds(const SalesListing &listing)
{
    const QSqlDatabase &db = database().DB;
    QElapsedTimer clock;
    clock.start();
    sql::inTransaction(db, [&] {
        QSqlQuery q = sql::prepare(db, salessql::listingSql(listing.request));
        q.setForwardOnly(true);
        salessql::bindSelection(q, listing);
        q.bindValue(QStringLiteral(":LO"), listing.firstNumber);
        q.bindValue(QStringLiteral(":HI"), listing.lastNumber);
        q.bindValue(QStringLiteral(":TOPE"), listing.lastLine);
        sql::exec(q);
        while (q.next()) {
            for (int c = 0; c < ColumnCount; ++c)
                benchmark::DoNotOptimize(q.value(c));
        }
    });
    return clock.elapsed() / 1000.0;
}

// The floor of writing it: libxlsxwriter alone writing as many rows of seven cells as the
// operator's listing shows (four texts of the usual lengths, three numbers), as the export does.
double bareWriteSeconds(qint64 rows, const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *book = workbook_new_opt(file.constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Ventas");
    lxw_format *money = workbook_add_format(book);
    format_set_num_format(money, "0.00");
    lxw_format *quantity = workbook_add_format(book);
    format_set_num_format(quantity, "0.000");
    char code[32], description[64], category[32];
    for (qint64 i = 0; i < rows; ++i) {
        const auto row = lxw_row_t(4 + i);
        std::snprintf(code, sizeof code, "779%010lld", i % 1000000);
        std::snprintf(description, sizeof description, "ARTICULO %lld", i % 1000000);
        std::snprintf(category, sizeof category, "RUBRO %lld", i % 50);
        worksheet_write_string(sheet, row, 0, code, nullptr);
        worksheet_write_string(sheet, row, 1, description, nullptr);
        worksheet_write_number(sheet, row, 2, double(1 + i % 7), quantity);
        worksheet_write_number(sheet, row, 3, double(i % 50000) / 100.0, money);
        worksheet_write_number(sheet, row, 4, double(i % 70000) / 100.0, money);
        worksheet_write_string(sheet, row, 5, "CONSUMIDOR FINAL", nullptr);
        worksheet_write_string(sheet, row, 6, category, nullptr);
    }
    workbook_close(book);
    return clock.elapsed() / 1000.0;
}

// The operator's listing of the period to .xlsx as "Exportar a Excel" writes it: on a worker
// with its own connection, all rows read in one transaction as they are written. The floor:
// the bare read plus the bare write of the same number of rows, in the same run.
void exportWithFloor(const SalesRequest &request, benchmark::State &state)
{
    const SalesReport report(database().DB);
    const auto listing = report.open(request, nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ventas.xlsx"));
    // The bare read before and after the export, the faster taken: neither finds the pages
    // colder than the other.
    double cpu = processCpuSeconds();
    double read = bareReadSeconds(*listing);
    double readCpu = processCpuSeconds() - cpu;
    double seconds = 0, exportCpu = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        cpu = processCpuSeconds();
        const SalesExportJob job(database().DB, *listing, path);
        while (!job.finished())
            QThread::msleep(20);
        seconds = clock.elapsed() / 1000.0;
        exportCpu = processCpuSeconds() - cpu;
        if (!job.error().isEmpty())
            state.SkipWithError(qPrintable(job.error()));
    }
    cpu = processCpuSeconds();
    read = qMin(read, bareReadSeconds(*listing));
    readCpu = qMin(readCpu, processCpuSeconds() - cpu);
    cpu = processCpuSeconds();
    const double write = bareWriteSeconds(listing->lineCount, dir.filePath("bare.xlsx"));
    const double writeCpu = processCpuSeconds() - cpu;
    setFloor(state, seconds, read + write);
    state.counters["read_s"] = read;
    state.counters["write_s"] = write;
    state.counters["cpu_s"] = exportCpu;
    state.counters["floor_cpu_s"] = readCpu + writeCpu;
    state.counters["cpu_ratio"] = exportCpu / (readCpu + writeCpu);
    state.counters["lines"] = double(listing->lineCount);
    state.counters["peak_MB"] = bench::peakResidentMb();
}

void BM_OperatorYearExport(benchmark::State &state)
{
    exportWithFloor(operatorYear(), state);
}
BENCHMARK(BM_OperatorYearExport)->Unit(benchmark::kMillisecond)->Iterations(1);

// A month of the same operator: a tenth of the rows, for a quicker figure.
void BM_OperatorMonthExport(benchmark::State &state)
{
    SalesRequest r = operatorYear();
    r.to = QDate(2025, 1, 31);
    exportWithFloor(r, state);
}
BENCHMARK(BM_OperatorMonthExport)->Unit(benchmark::kMillisecond)->Iterations(1);

// 100,000 rows of a listing held in memory, written to an .xlsx file.
void BM_Export100k(benchmark::State &state)
{
    SalesListing listing;
    listing.printed = QDate(2026, 3, 14);
    listing.company = DataSet{QStringLiteral("frxEMPRESA"),
                              {QStringLiteral("NOMBRE")},
                              {{QStringLiteral("MI COMERCIO")}},
                              {}};
    for (int i = 0; i < 100000; ++i) {
        QList<FieldValue> row(ColumnCount);
        row[ColNumero] = qint64(i / 5);
        row[ColCodigo] = QStringLiteral("7790%1").arg(i % 5000, 9, 10, QLatin1Char('0'));
        row[ColDescripcion] = QStringLiteral("ARTICULO %1").arg(i % 5000);
        row[ColCantidad] = Quantity::fromUnits(1000 + i % 3000);
        row[ColPrecio] = Money::fromUnits(100 + i % 50000);
        row[ColSubtotal] = Money::fromUnits(100 + i % 70000);
        row[ColOperador] = QStringLiteral("OPERADOR 2");
        row[ColCliente] = QStringLiteral("CONSUMIDOR FINAL");
        row[ColRubro] = QStringLiteral("RUBRO %1").arg(i % 50);
        listing.lines.rows.append(row);
    }
    QTemporaryDir dir;
    for (auto _ : state)
        exportSalesXlsx(listing, dir.filePath(QStringLiteral("ventas.xlsx")));
}
BENCHMARK(BM_Export100k)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
