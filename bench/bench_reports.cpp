/*
 * Benchmarks the invoice report, both the whole path and each stage alone. storeInvoice writes one
 * test invoice, and each benchmark first builds its own TestDatabase outside the timed loop. The
 * stages run in this order: loadSaleDocument reads the ReportData, prepareReport lays it out with
 * the "FacturaA" template into a PreparedReport, and renderPage paints one page of that into a
 * QImage.
 */
#include "ReportEngine.h"
#include "SaleDocument.h"
#include "Sql.h"
#include "Templates.h"
#include "TestDatabase.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace reports;

namespace {

constexpr int kLines = 200;

// An invoice A of kLines lines, half of them manual, stored with plain SQL.
int storeInvoice(const QSqlDatabase &db)
{
    // inTransaction hands back the lambda's value, so the caller gets the IDF of the stored
    // document.
    return sql::inTransaction(db, [&] {
        // The document's id comes back from RETURNING and not from the 0 in the VALUES list; every
        // detail line is tied to that returned id.
        QSqlQuery doc = sql::prepare(
            db, QStringLiteral(
                    "INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, ID_CLIENTE, LETRA, TOTAL, HORA, "
                    "ID_OPERADOR) VALUES (0, 0, CURRENT_DATE, 1, 'A', :TOT, CURRENT_TIME, 1) "
                    "RETURNING IDF"));
        doc.bindValue(QStringLiteral(":TOT"), 1234.56);
        sql::exec(doc);
        // next() moves onto the one RETURNING row, which value(0) needs.
        doc.next();
        const int idf = doc.value(0).toInt();
        QSqlQuery art = sql::prepare(
            db, QStringLiteral(
                    "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, ID_RUBRO) "
                    "VALUES (0, '7790001', 'YERBA MATE 1KG', 1250.5, 21, 1) RETURNING ID"));
        sql::exec(art);
        art.next();
        const int article = art.value(0).toInt();
        for (int i = 0; i < kLines; ++i) {
            QSqlQuery line = sql::prepare(
                db, QStringLiteral(
                        "INSERT INTO DETALLE_DOC (IDD, IDFAC, IDART, CANTIDAD, PRECIO_VTA, FECHA, "
                        "OPERADOR, IVA, IMPORTE_IVA, IDRUB, DESCRIPCION) VALUES (0, :F, :A, 1.5, "
                        "899.99, CURRENT_DATE, 1, 21, 189, 1, :D)"));
            line.bindValue(QStringLiteral(":F"), idf);
            // Odd lines point at the stored article and even lines at 0 (i = 0 gives 0, i = 1
            // gives the article), so 100 of the 200 lines are manual.
            line.bindValue(QStringLiteral(":A"), i % 2 ? article : 0);
            line.bindValue(QStringLiteral(":D"), QStringLiteral("LINEA %1").arg(i));
            sql::exec(line);
        }
        return idf;
    });
}

// Reading the document, laying it out, and painting its first page as the preview shows it.
void BM_InvoiceFirstPage(benchmark::State &state)
{
    TestDatabase t;
    const int idf = storeInvoice(t.dm.DB);
    const ReportTemplate layout = *builtInTemplate(QStringLiteral("FacturaA"), nullptr);
    QImage page(794, 1123, QImage::Format_RGB32); // A4 at 96 dpi
    for (auto _ : state) {
        // The document is loaded inside the loop, so each iteration includes the database read as
        // well as the layout and the painting.
        const PreparedReport report = prepareReport(layout, loadSaleDocument(t.dm.DB, "A", idf));
        // Each iteration paints on a freshly whitened page, as the preview would.
        page.fill(Qt::white);
        QPainter painter(&page);
        renderPage(painter, report, 0, page.rect());
        benchmark::DoNotOptimize(report.pages.size());
    }
}
BENCHMARK(BM_InvoiceFirstPage)->Unit(benchmark::kMillisecond);

// The layout alone, without the database.
void BM_LayOutInvoice(benchmark::State &state)
{
    TestDatabase t;
    // The data is loaded once, before the loop, so only prepareReport is timed.
    const ReportData data = loadSaleDocument(t.dm.DB, "A", storeInvoice(t.dm.DB));
    const ReportTemplate layout = *builtInTemplate(QStringLiteral("FacturaA"), nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(prepareReport(layout, data).pages.size());
}
BENCHMARK(BM_LayOutInvoice)->Unit(benchmark::kMillisecond);

// Reading the document alone: three queries in one transaction.
void BM_Load(benchmark::State &state)
{
    TestDatabase t;
    const int idf = storeInvoice(t.dm.DB);
    for (auto _ : state)
        benchmark::DoNotOptimize(loadSaleDocument(t.dm.DB, "A", idf).sets.size());
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// Painting one prepared A4 page at screen resolution.
void BM_Render(benchmark::State &state)
{
    TestDatabase t;
    const ReportData data = loadSaleDocument(t.dm.DB, "A", storeInvoice(t.dm.DB));
    const ReportTemplate layout = *builtInTemplate(QStringLiteral("FacturaA"), nullptr);
    // The layout is done once; the loop times renderPage alone, on a page that is not refilled
    // between iterations.
    const PreparedReport report = prepareReport(layout, data);
    QImage page(794, 1123, QImage::Format_RGB32); // A4 at 96 dpi
    for (auto _ : state) {
        // The painter lives for a single iteration, so each iteration's painting ends when it is
        // destroyed.
        QPainter painter(&page);
        renderPage(painter, report, 0, page.rect());
    }
}
BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond);

} // namespace
