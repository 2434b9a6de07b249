/*
 * Checks the sales listing against a seeded TestDatabase, comparing every partial way of reading
 * it with a listing read whole. SalesReport::load fills all lines at once; open leaves the lines
 * empty, and rows, forEachChunk, leadingRows and blocks then read them later. Pages from
 * prepareSalesReport, salesPageSource and leadingPageSource are compared band by band against the
 * whole layout. exportSalesXlsx is read back through xlsxCells, both as shown and as stored, and
 * is also checked on failure. Each slot builds and seeds its own database, so no state passes
 * between slots.
 */
#include "DbError.h"
#include "PdfText.h"
#include "ReportEngine.h"
#include "SalesCounter.h"
#include "SalesExport.h"
#include "SalesFixture.h"
#include "SalesPages.h"
#include "SalesReport.h"
#include "Sql.h"
#include "Templates.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace reports;
using testdb::run;
using namespace salesfixture;

namespace {

// The rows as they print: number and description.
QStringList shown(const SalesRows &rows)
{
    QStringList out;
    for (const QList<FieldValue> &row : rows)
        out << formatValue(row[ColNumero]) + u' ' + formatValue(row[ColDescripcion]);
    return out;
}

} // namespace

// A listing read a few blocks at a time: its pages, its export and its count in the background.
class TestSalesPages : public QObject
{
    Q_OBJECT

private slots:
    void exportReadsBackAsNumbers();
    void exportFailuresLeaveNothingHalfWritten();
    void rowsReadByBlocksOfNumbers();
    void pagesLaidOutOneAtATime_data();
    void pagesLaidOutOneAtATime();
    void pagesReadFromTheDatabaseAsShown();
    void exportReadsTheDatabaseAsItWrites();
    void countedInTheBackgroundAsAtOnce_data();
    void countedInTheBackgroundAsAtOnce();
    void blocksCountedApartAsReadWhole_data();
    void blocksCountedApartAsReadWhole();
    void exportReadsWhileSalesAreStored();
};

// The listing is printed on 20/03 but selects 14/03, and the suggested file name follows the
// selected day.
void TestSalesPages::exportReadsBackAsNumbers()
{
    TestDatabase t;
    seed(t.dm.DB);
    const auto l = SalesReport(t.dm.DB).load(requestFor(SalesSelection::Date), nullptr,
                                             QDate(2026, 3, 20));
    QVERIFY(l);
    QCOMPARE(suggestedExportName(*l), QStringLiteral("ventas-2026-03-14.xlsx"));
    const QString path = QDir(TestDatabase::scratchFolder()).filePath("ventas.xlsx");
    QFile::remove(path);
    QList<qint64> seen;
    // The progress callback returns true to keep going; its last report must be 7 of 7, one for
    // each line of the seeded day.
    QCOMPARE(exportSalesXlsx(*l, path,
                             [&](qint64 done, qint64 total) {
                                 seen << done << total;
                                 return true;
                             }),
             QString());
    QCOMPARE(seen.mid(seen.size() - 2), QList<qint64>({7, 7}));
    const QList<QStringList> rows = xlsxCells(path, "preserve");
    QString shown;
    for (const QStringList &r : rows)
        shown += r.join(u'|') + u'\n';
    // The sheet has three heading rows, one row of column names, the seven lines and one total
    // row, so the lines sit in rows 4 to 10.
    QVERIFY2(rows.size() == 3 + 1 + 7 + 1, qPrintable(shown));
    QCOMPARE(rows[0].value(0), QStringLiteral("MI COMERCIO"));
    QCOMPARE(rows[0].value(2), QStringLiteral("VENTAS"));
    QCOMPARE(rows[0].value(9), QStringLiteral("20/03/2026"));
    QCOMPARE(rows[1].value(0), QStringLiteral("VENTAS POR FECHA 14/03/2026"));
    QCOMPARE(rows[3], QStringList({"DOC", "NUMERO", "CODIGO", "DESCRIPCION", "CANTIDAD", "PRECIO",
                                   "SUBTOTAL", "OPERADOR", "CLIENTE", "RUBRO"}));
    QCOMPARE(rows[4], QStringList({"C", "101", "7790011", "GASEOSA COLA", "2.000", "150.00",
                                   "300.00", "ANA", "CONSUMIDOR FINAL", "BEBIDAS"}));
    QCOMPARE(rows[8].mid(0, 7),
             QStringList({"A", "102", "", "ACEITE DE GIRASOL", "3.000", "10.00", "30.00"}));
    // The credit note's line takes its amount off, as the total does.
    QCOMPARE(rows[9].mid(0, 2), QStringList({"NC", "103"}));
    QCOMPARE(rows.last().mid(5, 2), QStringList({"TOTAL General", "1750.50"}));

    // Numbers are numbers and dates are dates: read as stored, a text cell would keep
    // "2.000" and "20/03/2026".
    const QList<QStringList> raw = xlsxCells(path, "raw");
    // As stored, the print date is a date serial number rather than the text shown in row 0.
    QCOMPARE(raw.value(0).value(9), QStringLiteral("46101"));
    QCOMPARE(raw.value(4).mid(4, 3), QStringList({"2", "150", "300"}));
    // The credit note's subtotal is stored negative, which is how the total comes to 1750.5.
    QCOMPARE(raw.value(9).value(6), QStringLiteral("-150"));
    QCOMPARE(raw.last().value(6), QStringLiteral("1750.5"));
}

// Covers three ways the export can fail: the folder is missing, the export is cancelled, or the
// disk is full. Each must leave no partial file behind.
void TestSalesPages::exportFailuresLeaveNothingHalfWritten()
{
    SalesListing big;
    big.request.selection = SalesSelection::Date;
    big.printed = kDay;
    big.company.rows = {{FieldValue{QStringLiteral("MI COMERCIO")}}};
    big.company.columns = {QStringLiteral("NOMBRE")};
    // Twenty thousand long rows make the export long enough to be cancelled midway and too large
    // for a 64k tmpfs.
    for (int i = 0; i < 20000; ++i) {
        QList<FieldValue> row(ColumnCount);
        row[ColNumero] = qint64(i);
        row[ColDescripcion] = QStringLiteral("ARTÍCULO NÚMERO %1 CON UN NOMBRE LARGO").arg(i);
        row[ColSubtotal] = Money::fromUnits(i * 7);
        row[ColCantidad] = Quantity::fromUnits(1000);
        big.lines.rows.append(row);
    }
    const QString missing = QDir(TestDatabase::scratchFolder()).filePath("no/existe/v.xlsx");
    QVERIFY(exportSalesXlsx(big, missing).startsWith("No se puede escribir en la carpeta"));
    QVERIFY(!QFile::exists(missing));

    QTemporaryDir cancelDir;
    const QString cancelled = cancelDir.filePath("v.xlsx");
    // The callback returns false once 4000 rows are done, so the export stops partway and must
    // report the cancellation.
    QCOMPARE(exportSalesXlsx(big, cancelled, [](qint64 done, qint64) { return done < 4000; }),
             QStringLiteral("Exportación cancelada."));
    // Hidden files are listed too, so a leftover temporary file would also fail this check.
    QCOMPARE(QDir(cancelDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    if (geteuid() != 0)
        QSKIP("A full disk needs a small tmpfs, which only root may mount.");
    QTemporaryDir full;
    QVERIFY(QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", full.path()})
            == 0);
    const QString target = QDir(full.path()).filePath("ventas.xlsx");
    // An earlier file with known content must come through a failed export byte for byte and must
    // be the only file left.
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("hoja anterior");
    old.close();
    const QString error = exportSalesXlsx(big, target);
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    const QByteArray content = kept.readAll();
    kept.close();
    // The file's content and the folder listing are read before unmounting, because unmounting the
    // tmpfs takes its files with it. Checking them after the unmount means a failed check does not
    // leave the tmpfs mounted.
    const QStringList left = QDir(full.path()).entryList(QDir::Files | QDir::Hidden);
    QProcess::execute("umount", {full.path()});
    QVERIFY2(!error.isEmpty(), "a full disk must be reported");
    QCOMPARE(content, QByteArray("hoja anterior"));
    QCOMPARE(left, QStringList({"ventas.xlsx"}));
}

void TestSalesPages::rowsReadByBlocksOfNumbers()
{
    TestDatabase t;
    seed(t.dm.DB);
    // Each stored number adds one document with lines L1 to L3, so 7 seeded lines plus 5 × 3 gives
    // the 22 lines. They are ordered by number, which is why 1000 comes last.
    storeNumbered(t.dm.DB, {1000, 255, 512, 256, 511});
    const SalesReport report(t.dm.DB);
    const auto l = report.load(requestFor(SalesSelection::Date), nullptr);
    QVERIFY(l);
    QCOMPARE(l->lineCount, 22);
    QCOMPARE(l->lines.rows.size(), 22);
    QCOMPARE(l->blocks.size(), 4);
    const QStringList whole = shown(l->lines.rows);
    QCOMPARE(whole.mid(7, 4), QStringList({"255 L1", "255 L2", "255 L3", "256 L1"}));
    QCOMPARE(whole.last(), QStringLiteral("1000 L3"));
    // Any stretch of rows, as a page asks for it, across the blocks' edges.
    for (int first = 0; first <= 22; ++first) {
        for (int count : {1, 4, 9, 30})
            QCOMPARE(shown(report.rows(*l, first, count)), whole.mid(first, count));
    }
    // A line stored after the listing was opened does not shift its pages.
    storeNumbered(t.dm.DB, {257});
    run(t.dm.DB, "INSERT INTO DETALLE_DOC (IDD, IDFAC, IDART, CANTIDAD, PRECIO_VTA, IVA, "
                 "IDRUB, DESCRIPCION) VALUES (0, (SELECT IDF FROM DOCUMENTOS WHERE "
                 "NUMERO = 101), 0, 1, 1, 21, 0, 'TARDE')");
    QCOMPARE(shown(report.rows(*l, 0, 100)), whole);
    QString chunked;
    // Returning true asks forEachChunk for the next chunk.
    report.forEachChunk(*l, [&](const SalesRows &rows) {
        chunked += shown(rows).join(u',');
        return true;
    });
    QCOMPARE(chunked, whole.join(u','));
}

// With 26 rows on the first page and 28 after it: 24 rows plus the total's two fill page one, and
// 25 push the total over. 26 + 28 = 54 rows fill two pages, so 52 fit with the total and 53 do
// not. 82 rows fill three pages exactly.
void TestSalesPages::pagesLaidOutOneAtATime_data()
{
    QTest::addColumn<int>("rows");
    // A landscape page takes 26 rows under the title and 28 on later pages; the total needs
    // room for two more rows.
    for (int rows : {0, 1, 24, 25, 26, 27, 52, 53, 54, 55, 82, 83, 300})
        QTest::addRow("%d", rows) << rows;
}

// Replaces ANA's lines with numbered copies of the first one. It then checks that
// prepareSalesReport places every band at the same index, top and texts as prepareReport does on
// the whole data.
void TestSalesPages::pagesLaidOutOneAtATime()
{
    QFETCH(int, rows);
    TestDatabase t;
    seed(t.dm.DB);
    auto l = SalesReport(t.dm.DB).load(requestFor(SalesSelection::Operator, "ANA"), nullptr);
    QVERIFY(l && !l->lines.rows.isEmpty());
    const QList<FieldValue> sample = l->lines.rows.first();
    l->lines.rows.clear();
    for (int i = 0; i < rows; ++i) {
        l->lines.rows.append(sample);
        l->lines.rows.last()[ColNumero] = qint64(i);
    }
    // lineCount is kept in step with the replaced rows.
    l->lineCount = rows;
    const auto layout = builtInTemplate(salesTemplateName(l->request.selection), nullptr);
    const PreparedReport whole = prepareReport(*layout, salesReportData(*l));
    const auto paged = prepareSalesReport(*l, QImage(), nullptr);
    QVERIFY(paged);
    QCOMPARE(paged->pages.size(), whole.pages.size());
    for (int p = 0; p < whole.pages.size(); ++p) {
        const QList<PreparedBand> &a = paged->pages[p].bands, &b = whole.pages[p].bands;
        QCOMPARE(a.size(), b.size());
        for (int i = 0; i < b.size(); ++i) {
            QCOMPARE(a[i].band, b[i].band);
            QCOMPARE(a[i].top, b[i].top);
            QCOMPARE(a[i].texts, b[i].texts);
        }
    }
}

// Pages read on demand from an opened listing must match those laid out from a full load.
void TestSalesPages::pagesReadFromTheDatabaseAsShown()
{
    TestDatabase t;
    seedMany(t.dm.DB);
    const SalesReport report(t.dm.DB);
    const auto whole = prepareSalesReport(*report.load(requestFor(SalesSelection::Date), nullptr),
                                          QImage(), nullptr);
    const auto pages = salesPageSource(
        report, *report.open(requestFor(SalesSelection::Date), nullptr), QImage(), nullptr);
    QVERIFY(whole && pages);
    QCOMPARE(pages->count, whole->pages.size());
    // Forward, then backward and jumping, as the preview's buttons go.
    QList<int> order;
    for (int p = 0; p < pages->count; ++p)
        order << p;
    // Visiting page 3 needs at least four pages, which seedMany is expected to give.
    order << pages->count - 2 << 3 << 0 << pages->count - 1;
    for (int p : order) {
        const PreparedReport page = pages->page(p);
        QCOMPARE(page.pages.size(), 1);
        const QList<PreparedBand> &a = page.pages[0].bands, &b = whole->pages[p].bands;
        QCOMPARE(a.size(), b.size());
        for (int i = 0; i < b.size(); ++i) {
            // Each single-page result carries its own layout, so bands are compared by type
            // through each layout rather than by index.
            QCOMPARE(page.layout.bands[a[i].band].type, whole->layout.bands[b[i].band].type);
            QCOMPARE(a[i].texts, b[i].texts);
        }
    }
}

void TestSalesPages::exportReadsTheDatabaseAsItWrites()
{
    TestDatabase t;
    seed(t.dm.DB);
    storeNumbered(t.dm.DB, {300, 700});
    const SalesReport report(t.dm.DB);
    // open leaves the lines empty; the export gets them only through feed, which streams them
    // chunk by chunk from the database.
    const auto l = report.open(requestFor(SalesSelection::Date), nullptr);
    QVERIFY(l && l->lines.rows.isEmpty());
    const auto feed = [&](const std::function<bool(const SalesRows &)> &sink) {
        report.forEachChunk(*l, sink);
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("ventas.xlsx");
    QCOMPARE(exportSalesXlsx(*l, path, {}, feed), QString());
    const QList<QStringList> cells = xlsxCells(path, "preserve");
    // Four heading rows, 13 lines (7 seeded plus 3 for each of two stored documents) and the
    // total. The added lines start at row 4 + 7 = 11, and they raise the total from 1750.50 to
    // 1756.50.
    QCOMPARE(cells.size(), 4 + 13 + 1);
    QCOMPARE(cells[4].value(2), QStringLiteral("7790011"));
    QStringList added;
    for (const QStringList &r : cells.mid(11, 6))
        added << r.value(3);
    QCOMPARE(added, QStringList({"L1", "L2", "L3", "L1", "L2", "L3"}));
    QCOMPARE(cells.last().mid(5, 2), QStringList({"TOTAL General", "1756.50"}));
    // The database gone halfway: a reason, and the old file stays as it was.
    QFile::remove(path + ".preserve.csv");
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Closing the connection makes feed's reads fail, so the export must stop with a reason and
    // keep the earlier file unchanged.
    t.dm.close();
    QVERIFY(exportSalesXlsx(*l, path, {}, feed).startsWith("No se pudo leer el informe."));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"ventas.xlsx"}));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), before);
}

// One row per selection, each with the value typed to filter by.
void TestSalesPages::countedInTheBackgroundAsAtOnce_data()
{
    QTest::addColumn<int>("selection");
    QTest::addColumn<QString>("typed");
    QTest::newRow("operador") << int(SalesSelection::Operator) << "ANA";
    QTest::newRow("rubro") << int(SalesSelection::Category) << "VARIOS";
    QTest::newRow("letra") << int(SalesSelection::Letter) << "C";
}

void TestSalesPages::countedInTheBackgroundAsAtOnce()
{
    QFETCH(int, selection);
    QFETCH(QString, typed);
    TestDatabase t;
    seedMany(t.dm.DB);
    // Runs before both reads, so load and open see the same categories.
    run(t.dm.DB, "UPDATE DETALLE_DOC SET IDRUB = 1 WHERE IDRUB = 0");
    const SalesReport report(t.dm.DB);
    const SalesRequest request = requestFor(SalesSelection(selection), typed);
    const auto whole = report.load(request, nullptr);
    QVERIFY(whole && whole->lineCount > 300);
    // With SalesCounting::Later the listing is opened uncounted: counted is false and lineCount
    // stays 0 until setCount fills it.
    auto later = report.open(request, nullptr, QDate::currentDate(), SalesCounting::Later);
    QVERIFY(later && !later->counted);
    QCOMPARE(later->lineCount, 0);

    // Asks for at least 30 rows and may get more. Whatever it returns must be a prefix of the
    // whole listing.
    const SalesRows leading = report.leadingRows(*later, 30);
    QVERIFY(leading.size() >= 30);
    QCOMPARE(shown(leading), shown(whole->lines.rows.mid(0, leading.size())));
    // Pages laid out from the leading rows alone are fewer than the full set, yet the first page
    // must already match.
    const auto first = leadingPageSource(*later, leading, nullptr);
    const auto all = prepareSalesReport(*whole, QImage(), nullptr);
    QVERIFY(first && all);
    QVERIFY(first->count >= 1 && first->count < all->pages.size());
    QCOMPARE(first->page(0).pages[0].bands.size(), all->pages[0].bands.size());
    for (int i = 0; i < all->pages[0].bands.size(); ++i)
        QCOMPARE(first->page(0).pages[0].bands[i].texts, all->pages[0].bands[i].texts);

    const SalesCounter counter(t.dm.DB, *later);
    // QTRY polls for up to 20000 ms while processing events, giving the counter time to finish in
    // the background.
    QTRY_VERIFY_WITH_TIMEOUT(counter.finished(), 20000);
    QCOMPARE(counter.error(), QString());
    // Only after setCount do lineCount, total and blocks match the whole listing, so
    // salesPageSource can lay out every page down to the total.
    setCount(*later, *counter.result());
    QCOMPARE(later->lineCount, whole->lineCount);
    QCOMPARE(later->total, whole->total);
    QCOMPARE(later->blocks.size(), whole->blocks.size());
    const auto counted = salesPageSource(report, *later, QImage(), nullptr);
    QVERIFY(counted);
    QCOMPARE(counted->count, all->pages.size());
    const PreparedReport last = counted->page(counted->count - 1);
    QCOMPARE(last.pages[0].bands.last().texts,
             all->pages[all->pages.size() - 1].bands.last().texts);
}

void TestSalesPages::blocksCountedApartAsReadWhole_data()
{
    // Reuses the three filtered selections and adds the date selection, which has no typed value.
    countedInTheBackgroundAsAtOnce_data();
    QTest::newRow("fecha") << int(SalesSelection::Date) << "";
}

// A listing is counted without its blocks: its first and last rows are read from its ends, and
// the blocks counted later for the others match those of the rows read whole.
void TestSalesPages::blocksCountedApartAsReadWhole()
{
    QFETCH(int, selection);
    QFETCH(QString, typed);
    TestDatabase t;
    seedMany(t.dm.DB);
    run(t.dm.DB, "UPDATE DETALLE_DOC SET IDRUB = 1 WHERE IDRUB = 0");
    // Number 9000 is stored before opening, so the listing's last block reaches past the seeded
    // documents.
    storeNumbered(t.dm.DB, {9000});
    const SalesReport report(t.dm.DB);
    const SalesRequest request = requestFor(SalesSelection(selection), typed);
    const auto whole = report.load(request, nullptr);
    auto opened = report.open(request, nullptr);
    QVERIFY(whole && opened && whole->lineCount > 300);
    QVERIFY(opened->blocks.isEmpty());
    // Stored since: in the listing's first block and past its last, not listed.
    storeNumbered(t.dm.DB, {1, 9001});

    // The blocks are counted after documents 1 and 9001 were stored, but they must still match the
    // whole read, so they are bounded by the listing as opened.
    const QList<SalesBlock> blocks = report.blocks(*opened);
    QCOMPARE(blocks.size(), whole->blocks.size());
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        QCOMPARE(blocks[i].block, whole->blocks[i].block);
        QCOMPARE(blocks[i].lines, whole->blocks[i].lines);
    }
    const QStringList all = shown(whole->lines.rows);
    for (const bool located : {false, true}) {
        if (located)
            opened->blocks = blocks;
        // Windows of 40 rows every 37 rows overlap by 3, so block edges are crossed from both
        // sides. The final window starts 3 rows before the end and returns only those 3.
        for (qint64 first = 0; first < all.size(); first += 37)
            QCOMPARE(shown(report.rows(*opened, first, 40)), all.mid(first, 40));
        QCOMPARE(shown(report.rows(*opened, all.size() - 3, 40)), all.mid(all.size() - 3));
    }
}

// The export reads on an attachment of its own in one transaction: sales stored meanwhile on the
// counter's connection do not wait for it, and it lists the lines it was opened with.
void TestSalesPages::exportReadsWhileSalesAreStored()
{
    TestDatabase t;
    seed(t.dm.DB);
    storeNumbered(t.dm.DB, {300, 9000});
    const auto whole = SalesReport(t.dm.DB).load(requestFor(SalesSelection::Date), nullptr);
    QVERIFY(whole);
    const QString name = QStringLiteral("exporta");
    {
        // A clone under its own connection name lets the export read while the main connection
        // writes.
        QSqlDatabase own = QSqlDatabase::cloneDatabase(t.dm.DB, name);
        QVERIFY(own.open());
        const SalesReport report(own);
        const auto listing = report.open(requestFor(SalesSelection::Date), nullptr);
        QVERIFY(listing);
        SalesRows read;
        int chunks = 0;
        report.forEachChunk(*listing, [&](const SalesRows &rows) {
            // Storing happens during the first chunk only. chunks > 1 then shows that reading went
            // on after the writes, and the rows read must still match the listing taken before
            // them.
            if (chunks++ == 0) {
                storeNumbered(t.dm.DB, {5000});
                run(t.dm.DB, "INSERT INTO DETALLE_DOC (IDD, IDFAC, IDART, CANTIDAD, PRECIO_VTA, "
                             "IVA, IDRUB, DESCRIPCION) VALUES (0, (SELECT IDF FROM DOCUMENTOS "
                             "WHERE NUMERO = 9000), 0, 1, 1, 21, 0, 'TARDE')");
            }
            read += rows;
            return true;
        });
        QVERIFY(chunks > 1);
        QCOMPARE(shown(read), shown(whole->lines.rows));
        // Closing and letting own and report go out of scope before removeDatabase means no handle
        // to the named connection is still in use when it is removed.
        own.close();
    }
    QSqlDatabase::removeDatabase(name);
    // Document 5000 was stored while the export was reading, so the write was not held back.
    QCOMPARE(sql::firstValue(t.dm.DB, QStringLiteral("SELECT COUNT(*) FROM DOCUMENTOS WHERE "
                                                     "NUMERO = 5000"))
                 .toInt(),
             1);
}

// QTEST_MAIN supplies main and runs each private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSalesPages)
#include "test_sales_pages.moc"
