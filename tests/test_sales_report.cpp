#include "DbError.h"
#include "DocumentKinds.h"
#include "ReportEngine.h"
#include "ReportPreview.h"
#include "SalesCounter.h"
#include "SalesExport.h"
#include "SalesFixture.h"
#include "SalesPages.h"
#include "SalesReport.h"
#include "Sql.h"
#include "TestDatabase.h"
#include "Templates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace reports;
using testdb::run;
using testdb::scalar;
using namespace salesfixture;

namespace {

QString cell(const SalesListing &l, int row, SalesColumn column)
{
    return formatValue(l.lines.rows[row][column], QLocale::c());
}

QStringList column(const SalesListing &l, SalesColumn c)
{
    QStringList out;
    for (int row = 0; row < l.lines.rows.size(); ++row)
        out << cell(l, row, c);
    return out;
}

// The rows as they print: number and description.
QStringList shown(const SalesRows &rows)
{
    QStringList out;
    for (const QList<FieldValue> &row : rows)
        out << formatValue(row[ColNumero]) + u' ' + formatValue(row[ColDescripcion]);
    return out;
}

Money cents(const char *text)
{
    return *Money::parse(QString::fromLatin1(text), QLocale::c());
}

QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 falló: %2>").arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The cells of the first sheet as ssconvert reads them, one list per row: as shown ("preserve")
// or as stored ("raw").
QList<QStringList> readBack(const QString &xlsx, const QString &format)
{
    const QString csv = xlsx + u'.' + format + QStringLiteral(".csv");
    runTool(QStringLiteral("ssconvert"),
            {QStringLiteral("--export-type=Gnumeric_stf:stf_assistant"), QStringLiteral("-O"),
             QStringLiteral("format=%1 separator=, quoting-mode=never").arg(format), xlsx, csv});
    QFile f(csv);
    QList<QStringList> rows;
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
        rows << line.split(u',');
    return rows;
}

} // namespace

class TestSalesReport : public QObject
{
    Q_OBJECT

private slots:
    void documentKindsMatchLettersExactly();
    void selections_data();
    void selections();
    void dateReportLinesInOrderAndWhole();
    void rowsByNumberWhateverTheStoringOrder();
    void totalsEqualStoredDocuments();
    void badInput_data();
    void badInput();
    void companyRows_data();
    void companyRows();
    void daySummary();
    void dayWithoutSales();
    void databaseGone();
    void pdfShowsTitleRowsAndTotal();
    void exportReadsBackAsNumbers();
    void exportFailuresLeaveNothingHalfWritten();
    void rowsReadByBlocksOfNumbers();
    void pagesLaidOutOneAtATime_data();
    void pagesLaidOutOneAtATime();
    void pagesReadFromTheDatabaseAsShown();
    void exportReadsTheDatabaseAsItWrites();
    void countedInTheBackgroundAsAtOnce_data();
    void countedInTheBackgroundAsAtOnce();
};

void TestSalesReport::documentKindsMatchLettersExactly()
{
    QCOMPARE(documentKindTable::letters(),
             QStringList({"A", "B", "C", "P", "R", "NC", "ND"}));
    QCOMPARE(documentKindTable::find("NC")->destination, Destination::None);
    QVERIFY(documentKindTable::find("NC")->templateName.isEmpty());
    QCOMPARE(documentKindTable::find("C")->templateName, QStringLiteral("frxReport1"));
    // "N" and "C " name no kind: the old matching by the first character printed them.
    QVERIFY(!documentKindTable::find("N"));
    QVERIFY(!documentKindTable::find("C "));
    QVERIFY(!documentKindTable::find("c"));
}

void TestSalesReport::selections_data()
{
    QTest::addColumn<int>("selection");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("period");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("subtitle");

    const int date = int(SalesSelection::Date), op = int(SalesSelection::Operator),
              cat = int(SalesSelection::Category), letter = int(SalesSelection::Letter);
    QTest::newRow("date") << date << "" << false
                          << QStringList{"101", "101", "101", "102", "102", "103", "104"}
                          << "2050.50" << "VENTAS POR FECHA 14/03/2026";
    QTest::newRow("date, period of two days")
        << date << "" << true
        << QStringList{"101", "101", "101", "102", "102", "103", "104", "105"} << "2200.50"
        << "VENTAS POR FECHA DEL 14/03/2026 AL 15/03/2026";
    QTest::newRow("operator, all dates") << op << "ANA" << false
                                         << QStringList{"101", "101", "101", "103", "105"}
                                         << "950.00" << "OPERADOR ANA";
    QTest::newRow("operator, period") << op << "BETO" << true << QStringList{"102", "102"}
                                      << "1230.50" << "OPERADOR BETO DEL 14/03/2026 AL 15/03/2026";
    QTest::newRow("category with a deleted article")
        << cat << "ALMACÉN" << false << QStringList{"100", "102", "102"} << "2431.00"
        << "RUBRO ALMACÉN";
    QTest::newRow("category, manual line named after it")
        << cat << "VARIOS" << false << QStringList{"101"} << "50.00" << "RUBRO VARIOS";
    QTest::newRow("category, identical lines twice")
        << cat << "BEBIDAS" << false << QStringList{"101", "101", "103", "105"} << "900.00"
        << "RUBRO BEBIDAS";
    QTest::newRow("letter with manual lines")
        << letter << "C" << false << QStringList{"100", "101", "101", "101", "104"} << "1870.50"
        << "LETRA DOCUMENTO C";
    QTest::newRow("letter typed in small letters") << letter << " c " << false
                                                   << QStringList{"100", "101", "101", "101", "104"}
                                                   << "1870.50" << "LETRA DOCUMENTO C";
    QTest::newRow("credit notes, not offered by the old list")
        << letter << "NC" << false << QStringList{"103"} << "150.00" << "LETRA DOCUMENTO NC";
    QTest::newRow("letter, period") << letter << "B" << true << QStringList{"105"} << "150.00"
                                    << "LETRA DOCUMENTO B DEL 14/03/2026 AL 15/03/2026";
}

void TestSalesReport::selections()
{
    QFETCH(int, selection);
    QFETCH(QString, text);
    QFETCH(bool, period);
    QFETCH(QStringList, numbers);
    QFETCH(QString, total);
    QFETCH(QString, subtitle);
    TestDatabase t;
    seed(t.dm.DB);
    SalesRequest r = requestFor(SalesSelection(selection), text);
    r.period = period;
    r.from = kDay;
    r.to = kDay.addDays(1);
    QString problem;
    const auto listing = SalesReport(t.dm.DB).load(r, &problem);
    QVERIFY2(listing, qPrintable(problem));
    QCOMPARE(column(*listing, ColNumero), numbers);
    QCOMPARE(listing->total.toString(QLocale::c()), total);
    QCOMPARE(listing->subtitle, subtitle);
    QCOMPARE(listing->summary.has_value(), selection == int(SalesSelection::Date));
}

void TestSalesReport::dateReportLinesInOrderAndWhole()
{
    TestDatabase t;
    seed(t.dm.DB);
    const auto l = SalesReport(t.dm.DB).load(requestFor(SalesSelection::Date), nullptr);
    QVERIFY(l);
    QCOMPARE(column(*l, ColDescripcion),
             QStringList({"GASEOSA COLA", "GASEOSA COLA", "VARIOS", "YERBA MATE",
                          "ACEITE DE GIRASOL", "GASEOSA COLA", "PROPINA"}));
    // Each line its own amount, not the document's total.
    QCOMPARE(column(*l, ColSubtotal),
             QStringList({"300.00", "300.00", "50.00", "1200.50", "30.00", "150.00", "20.00"}));
    QCOMPARE(column(*l, ColCantidad), QStringList({"2", "2", "1", "1", "3", "1", "1"}));
    QCOMPARE(column(*l, ColRubro),
             QStringList({"BEBIDAS", "BEBIDAS", "VARIOS", "ALMACÉN", "ALMACÉN", "BEBIDAS", ""}));
    QCOMPARE(column(*l, ColCodigo),
             QStringList({"7790011", "7790011", "", "7790012", "", "7790011", ""}));
    QCOMPARE(column(*l, ColOperador),
             QStringList({"ANA", "ANA", "ANA", "BETO", "BETO", "ANA", ""}));
    QCOMPARE(column(*l, ColCliente),
             QStringList({"CONSUMIDOR FINAL", "CONSUMIDOR FINAL", "CONSUMIDOR FINAL", "PÉREZ",
                          "PÉREZ", "CONSUMIDOR FINAL", ""}));
    QCOMPARE(cell(*l, 0, ColFecha), QLocale::c().toString(kDay, QLocale::ShortFormat));
}

void TestSalesReport::rowsByNumberWhateverTheStoringOrder()
{
    TestDatabase t;
    seed(t.dm.DB);
    // A document numbered before the others but stored after them, as a second register may.
    run(t.dm.DB, "INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, ID_CLIENTE, LETRA, TOTAL, HORA, "
                 "ID_OPERADOR) VALUES (0, 50, :F, 1, 'C', 3, '20:00', 2)",
        {{":F", kDay}});
    for (const char *text : {"SEGUNDA", "PRIMERA"}) {
        run(t.dm.DB, "INSERT INTO DETALLE_DOC (IDD, IDFAC, IDART, CANTIDAD, PRECIO_VTA, IVA, "
                     "IDRUB, DESCRIPCION) VALUES (0, (SELECT IDF FROM DOCUMENTOS WHERE NUMERO = "
                     "50), 0, 1, 1.5, 21, 0, :D)",
            {{":D", QString::fromLatin1(text)}});
    }
    const auto l = SalesReport(t.dm.DB).load(requestFor(SalesSelection::Date), nullptr);
    QVERIFY(l);
    QCOMPARE(column(*l, ColNumero),
             QStringList({"50", "50", "101", "101", "101", "102", "102", "103", "104"}));
    QCOMPARE(column(*l, ColDescripcion).mid(0, 2), QStringList({"SEGUNDA", "PRIMERA"}));
}

void TestSalesReport::totalsEqualStoredDocuments()
{
    TestDatabase t;
    seed(t.dm.DB);
    const SalesReport report(t.dm.DB);
    for (QDate day = kDay.addDays(-1); day <= kDay.addDays(1); day = day.addDays(1)) {
        SalesRequest r = requestFor(SalesSelection::Date);
        r.date = day;
        const auto l = report.load(r, nullptr);
        QVERIFY(l);
        const Money stored = Money::fromDouble(
            scalar(t.dm.DB, "SELECT SUM(TOTAL) FROM DOCUMENTOS WHERE FECHA = :F", {{":F", day}})
                .toDouble());
        QCOMPARE(l->total, stored);
        QCOMPARE(l->summary->documentsTotal, stored);
    }
}

void TestSalesReport::badInput_data()
{
    QTest::addColumn<int>("selection");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reversedPeriod");
    QTest::addColumn<QString>("message");
    QTest::newRow("operator nobody has") << int(SalesSelection::Operator) << "NADIE" << false
                                         << "No hay ningún operador con el nombre «NADIE».";
    QTest::newRow("category not in the list") << int(SalesSelection::Category) << "PANADERIA"
                                              << false << "El rubro ingresado no existe";
    QTest::newRow("letter not in the table")
        << int(SalesSelection::Letter) << "X" << false
        << "«X» no es una letra de documento. Las letras son: A, B, C, P, R, NC, ND.";
    QTest::newRow("period backwards")
        << int(SalesSelection::Date) << "" << true
        << "El período no es válido: la fecha «Desde» debe ser anterior o igual a la fecha "
           "«Hasta».";
}

void TestSalesReport::badInput()
{
    QFETCH(int, selection);
    QFETCH(QString, text);
    QFETCH(bool, reversedPeriod);
    QFETCH(QString, message);
    TestDatabase t;
    seed(t.dm.DB);
    SalesRequest r = requestFor(SalesSelection(selection), text);
    r.period = reversedPeriod;
    r.from = kDay;
    r.to = kDay.addDays(-1);
    QString problem;
    QVERIFY(!SalesReport(t.dm.DB).load(r, &problem));
    QCOMPARE(problem, message);
}

void TestSalesReport::companyRows_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("shop");
    QTest::newRow("second company row")
        << "INSERT INTO EMPRESA (NOMBRE) VALUES ('OTRA SUCURSAL')" << "MI COMERCIO";
    QTest::newRow("no company row") << "DELETE FROM EMPRESA" << "";
}

void TestSalesReport::companyRows()
{
    QFETCH(QString, change);
    QFETCH(QString, shop);
    TestDatabase t;
    seed(t.dm.DB);
    run(t.dm.DB, change);
    const auto l = SalesReport(t.dm.DB).load(requestFor(SalesSelection::Date), nullptr);
    QVERIFY(l);
    QCOMPARE(l->lines.rows.size(), 7);
    QCOMPARE(l->company.rows.size(), 1);
    QCOMPARE(formatValue(l->company.value(0, "NOMBRE")), shop);
    QString error;
    const auto report = prepareSalesReport(*l, QImage(), &error);
    QVERIFY2(report, qPrintable(error));
    // The listing page and the summary page, each line printed once.
    QCOMPARE(report->pages.size(), 2);
    int details = 0;
    for (const PreparedBand &b : report->pages[0].bands)
        details += report->layout.bands[b.band].type == BandType::DetailData;
    QCOMPARE(details, 7);
}

void TestSalesReport::daySummary()
{
    TestDatabase t;
    seed(t.dm.DB);
    const auto l = SalesReport(t.dm.DB).load(requestFor(SalesSelection::Date), nullptr);
    QVERIFY(l && l->summary);
    const DaySummary &s = *l->summary;
    QCOMPARE(s.documents, scalar(t.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS WHERE FECHA = :F",
                                 {{":F", kDay}}).toLongLong());
    QCOMPARE(s.firstNumber, 101);
    QCOMPARE(s.lastNumber, 104);
    auto amounts = [](const QList<Amount> &list) {
        QStringList out;
        for (const Amount &a : list)
            out << QStringLiteral("%1 %2 %3").arg(a.name).arg(a.count).arg(a.amount.toString(QLocale::c()));
        return out;
    };
    QCOMPARE(amounts(s.byLetter), QStringList({"A 1 1230.50", "C 2 670.00", "NC 1 150.00"}));
    QCOMPARE(amounts(s.byOperator),
             QStringList({"(operador borrado) 1 20.00", "ANA 2 800.00", "BETO 1 1230.50"}));
    // VAT contained, rounded line by line: 1200,50 at 10,5 % holds 114,07; the 21 % lines
    // 300 + 300 + 50 + 30 + 150 + 20 hold 52,07 + 52,07 + 8,68 + 5,21 + 26,03 + 3,47.
    QCOMPARE(s.byRate.size(), 2);
    QCOMPARE(s.byRate[0].rate, Rate::fromUnits(1050));
    QCOMPARE(s.byRate[0].amount, cents("1200.50"));
    QCOMPARE(s.byRate[0].vat, cents("114.07"));
    QCOMPARE(s.byRate[0].net, cents("1086.43"));
    QCOMPARE(s.byRate[1].amount, cents("850.00"));
    QCOMPARE(s.byRate[1].vat, cents("147.53"));
    QCOMPARE(s.byRate[1].net, cents("702.47"));
    QCOMPARE(s.manual.count, 2);
    QCOMPARE(s.manual.amount, cents("70.00"));
    QCOMPARE(s.byHour[9], cents("650.00"));
    QCOMPARE(s.byHour[11], cents("1230.50"));
    QCOMPARE(s.byHour[18], cents("20.00"));
    QCOMPARE(amounts(s.byCategory), QStringList({"ALMACÉN 2 1230.50", "BEBIDAS 3 750.00",
                                                 "VARIOS 1 50.00", "(sin rubro) 1 20.00"}));
}

void TestSalesReport::dayWithoutSales()
{
    TestDatabase t;
    seed(t.dm.DB);
    SalesRequest r = requestFor(SalesSelection::Date);
    r.date = QDate(2026, 1, 1);
    const auto l = SalesReport(t.dm.DB).load(r, nullptr);
    QVERIFY(l);
    QVERIFY(l->lines.rows.isEmpty());
    QCOMPARE(l->total, Money());
    QCOMPARE(l->summary->documents, 0);
    const QString pdf = QDir(TestDatabase::scratchFolder()).filePath("vacio.pdf");
    QCOMPARE(writePdf(*prepareSalesReport(*l, QImage(), nullptr), pdf), QString());
    const QString text = runTool("pdftotext", {"-layout", pdf, "-"});
    for (const char *expected : {"VENTAS", "VENTAS POR FECHA 01/01/2026", "CODIGO", "RUBRO",
                                 "TOTAL General", "CIERRE DEL DÍA"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    QVERIFY(text.contains(QRegularExpression("TOTAL General\\s+0[.,]00")));
}

void TestSalesReport::databaseGone()
{
    TestDatabase t;
    seed(t.dm.DB);
    const SalesReport report(t.dm.DB);
    const auto pages = salesPageSource(report, *report.open(requestFor(SalesSelection::Date),
                                                            nullptr),
                                       QImage(), nullptr);
    QVERIFY(pages);
    t.dm.close();
    QVERIFY_THROWS_EXCEPTION(DbError, report.load(requestFor(SalesSelection::Date), nullptr));
    // Gone while the preview is open: the page says why, a PDF is not left half written.
    ReportPreview preview(*pages);
    preview.show();
    QVERIFY(!preview.grab().isNull());
    const QString pdf = QDir(TestDatabase::scratchFolder()).filePath("sin-base.pdf");
    QVERIFY(writePdf(*pages, pdf).contains("No se pudo leer la página 1."));
    QVERIFY(!QFile::exists(pdf));
}

void TestSalesReport::pdfShowsTitleRowsAndTotal()
{
    TestDatabase t;
    seed(t.dm.DB);
    const auto l = SalesReport(t.dm.DB).load(requestFor(SalesSelection::Category, "BEBIDAS"),
                                             nullptr, QDate(2026, 3, 20));
    QVERIFY(l);
    const QString pdf = QDir(TestDatabase::scratchFolder()).filePath("rubro.pdf");
    QCOMPARE(writePdf(*prepareSalesReport(*l, QImage(), nullptr), pdf), QString());
    const QString text = runTool("pdftotext", {"-layout", pdf, "-"});
    QVERIFY2(text.contains("MI COMERCIO"), qPrintable(text));
    QVERIFY(text.contains("RUBRO BEBIDAS"));
    QVERIFY(text.contains(QLocale().toString(QDate(2026, 3, 20), QLocale::ShortFormat)));
    QVERIFY(text.contains(QRegularExpression("CODIGO\\s+DESCRIPCION\\s+CANTIDAD\\s+PRECIO\\s+"
                                             "SUBTOTAL\\s+OPERADOR\\s+CLIENTE")));
    QCOMPARE(text.count("GASEOSA COLA"), 4);
    QVERIFY(text.contains(QRegularExpression("TOTAL General\\s+900[.,]00")));
    // The category report has no summary page.
    QVERIFY(!text.contains("CIERRE DEL DÍA"));
}

void TestSalesReport::exportReadsBackAsNumbers()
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
    QCOMPARE(exportSalesXlsx(*l, path, [&](qint64 done, qint64 total) {
                 seen << done << total;
                 return true;
             }),
             QString());
    QCOMPARE(seen.mid(seen.size() - 2), QList<qint64>({7, 7}));
    const QList<QStringList> rows = readBack(path, "preserve");
    QString shown;
    for (const QStringList &r : rows)
        shown += r.join(u'|') + u'\n';
    QVERIFY2(rows.size() == 3 + 1 + 7 + 1, qPrintable(shown));
    QCOMPARE(rows[0].value(0), QStringLiteral("MI COMERCIO"));
    QCOMPARE(rows[0].value(2), QStringLiteral("VENTAS"));
    QCOMPARE(rows[0].value(7), QStringLiteral("20/03/2026"));
    QCOMPARE(rows[1].value(0), QStringLiteral("VENTAS POR FECHA 14/03/2026"));
    QCOMPARE(rows[3], QStringList({"CODIGO", "DESCRIPCION", "CANTIDAD", "PRECIO", "SUBTOTAL",
                                   "OPERADOR", "CLIENTE", "RUBRO"}));
    QCOMPARE(rows[4], QStringList({"7790011", "GASEOSA COLA", "2.000", "150.00", "300.00", "ANA",
                                   "CONSUMIDOR FINAL", "BEBIDAS"}));
    QCOMPARE(rows[8].mid(0, 5), QStringList({"", "ACEITE DE GIRASOL", "3.000", "10.00", "30.00"}));
    QCOMPARE(rows.last().mid(3, 2), QStringList({"TOTAL General", "2050.50"}));

    // Numbers are numbers and dates are dates: read as stored, a text cell would keep
    // "2.000" and "20/03/2026".
    const QList<QStringList> raw = readBack(path, "raw");
    QCOMPARE(raw.value(0).value(7), QStringLiteral("46101"));
    QCOMPARE(raw.value(4).mid(2, 3), QStringList({"2", "150", "300"}));
    QCOMPARE(raw.last().value(4), QStringLiteral("2050.5"));
}

void TestSalesReport::exportFailuresLeaveNothingHalfWritten()
{
    SalesListing big;
    big.request.selection = SalesSelection::Date;
    big.printed = kDay;
    big.company.rows = {{FieldValue{QStringLiteral("MI COMERCIO")}}};
    big.company.columns = {QStringLiteral("NOMBRE")};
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
    QCOMPARE(exportSalesXlsx(big, cancelled, [](qint64 done, qint64) { return done < 4000; }),
             QStringLiteral("Exportación cancelada."));
    QCOMPARE(QDir(cancelDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    if (geteuid() != 0)
        QSKIP("A full disk needs a small tmpfs, which only root may mount.");
    QTemporaryDir full;
    QVERIFY(QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", full.path()})
            == 0);
    const QString target = QDir(full.path()).filePath("ventas.xlsx");
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("hoja anterior");
    old.close();
    const QString error = exportSalesXlsx(big, target);
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    const QByteArray content = kept.readAll();
    kept.close();
    const QStringList left = QDir(full.path()).entryList(QDir::Files | QDir::Hidden);
    QProcess::execute("umount", {full.path()});
    QVERIFY2(!error.isEmpty(), "a full disk must be reported");
    QCOMPARE(content, QByteArray("hoja anterior"));
    QCOMPARE(left, QStringList({"ventas.xlsx"}));
}

void TestSalesReport::rowsReadByBlocksOfNumbers()
{
    TestDatabase t;
    seed(t.dm.DB);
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
    report.forEachChunk(*l, [&](const SalesRows &rows) {
        chunked += shown(rows).join(u',');
        return true;
    });
    QCOMPARE(chunked, whole.join(u','));
}

void TestSalesReport::pagesLaidOutOneAtATime_data()
{
    QTest::addColumn<int>("rows");
    // A landscape page takes 26 rows under the title and 28 on later pages; the total needs
    // room for two more rows.
    for (int rows : {0, 1, 24, 25, 26, 27, 52, 53, 54, 55, 82, 83, 300})
        QTest::addRow("%d", rows) << rows;
}

void TestSalesReport::pagesLaidOutOneAtATime()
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

void TestSalesReport::pagesReadFromTheDatabaseAsShown()
{
    TestDatabase t;
    seedMany(t.dm.DB);
    const SalesReport report(t.dm.DB);
    const auto whole = prepareSalesReport(*report.load(requestFor(SalesSelection::Date), nullptr),
                                          QImage(), nullptr);
    const auto pages = salesPageSource(report, *report.open(requestFor(SalesSelection::Date),
                                                            nullptr),
                                       QImage(), nullptr);
    QVERIFY(whole && pages);
    QCOMPARE(pages->count, whole->pages.size());
    // Forward, then backward and jumping, as the preview's buttons go.
    QList<int> order;
    for (int p = 0; p < pages->count; ++p)
        order << p;
    order << pages->count - 2 << 3 << 0 << pages->count - 1;
    for (int p : order) {
        const PreparedReport page = pages->page(p);
        QCOMPARE(page.pages.size(), 1);
        const QList<PreparedBand> &a = page.pages[0].bands, &b = whole->pages[p].bands;
        QCOMPARE(a.size(), b.size());
        for (int i = 0; i < b.size(); ++i) {
            QCOMPARE(page.layout.bands[a[i].band].type,
                     whole->layout.bands[b[i].band].type);
            QCOMPARE(a[i].texts, b[i].texts);
        }
    }
}

void TestSalesReport::exportReadsTheDatabaseAsItWrites()
{
    TestDatabase t;
    seed(t.dm.DB);
    storeNumbered(t.dm.DB, {300, 700});
    const SalesReport report(t.dm.DB);
    const auto l = report.open(requestFor(SalesSelection::Date), nullptr);
    QVERIFY(l && l->lines.rows.isEmpty());
    const auto feed = [&](const std::function<bool(const SalesRows &)> &sink) {
        report.forEachChunk(*l, sink);
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("ventas.xlsx");
    QCOMPARE(exportSalesXlsx(*l, path, {}, feed), QString());
    const QList<QStringList> cells = readBack(path, "preserve");
    QCOMPARE(cells.size(), 4 + 13 + 1);
    QCOMPARE(cells[4].value(0), QStringLiteral("7790011"));
    QStringList added;
    for (const QStringList &r : cells.mid(11, 6))
        added << r.value(1);
    QCOMPARE(added, QStringList({"L1", "L2", "L3", "L1", "L2", "L3"}));
    QCOMPARE(cells.last().mid(3, 2), QStringList({"TOTAL General", "2056.50"}));
    // The database gone halfway: a reason, and the old file stays as it was.
    QFile::remove(path + ".preserve.csv");
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    t.dm.close();
    QVERIFY(exportSalesXlsx(*l, path, {}, feed).startsWith("No se pudo leer el informe."));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"ventas.xlsx"}));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), before);
}

void TestSalesReport::countedInTheBackgroundAsAtOnce_data()
{
    QTest::addColumn<int>("selection");
    QTest::addColumn<QString>("typed");
    QTest::newRow("operador") << int(SalesSelection::Operator) << "ANA";
    QTest::newRow("rubro") << int(SalesSelection::Category) << "VARIOS";
    QTest::newRow("letra") << int(SalesSelection::Letter) << "C";
}

// The first pages come from the first blocks read, before any count; the count, read on the
// worker's own connection, then gives the same pages and total as a listing counted at once.
void TestSalesReport::countedInTheBackgroundAsAtOnce()
{
    QFETCH(int, selection);
    QFETCH(QString, typed);
    TestDatabase t;
    seedMany(t.dm.DB);
    run(t.dm.DB, "UPDATE DETALLE_DOC SET IDRUB = 1 WHERE IDRUB = 0");
    const SalesReport report(t.dm.DB);
    const SalesRequest request = requestFor(SalesSelection(selection), typed);
    const auto whole = report.load(request, nullptr);
    QVERIFY(whole && whole->lineCount > 300);
    auto later = report.open(request, nullptr, QDate::currentDate(), SalesCounting::Later);
    QVERIFY(later && !later->counted);
    QCOMPARE(later->lineCount, 0);

    const SalesRows leading = report.leadingRows(*later, 30);
    QVERIFY(leading.size() >= 30);
    QCOMPARE(shown(leading), shown(whole->lines.rows.mid(0, leading.size())));
    const auto first = leadingPageSource(*later, leading, nullptr);
    const auto all = prepareSalesReport(*whole, QImage(), nullptr);
    QVERIFY(first && all);
    QVERIFY(first->count >= 1 && first->count < all->pages.size());
    QCOMPARE(first->page(0).pages[0].bands.size(), all->pages[0].bands.size());
    for (int i = 0; i < all->pages[0].bands.size(); ++i)
        QCOMPARE(first->page(0).pages[0].bands[i].texts, all->pages[0].bands[i].texts);

    const SalesCounter counter(t.dm.DB, *later);
    QTRY_VERIFY_WITH_TIMEOUT(counter.finished(), 20000);
    QCOMPARE(counter.error(), QString());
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

QTEST_MAIN(TestSalesReport)
#include "test_sales_report.moc"
