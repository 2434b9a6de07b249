#include "DocumentPrinter.h"
#include "PdfText.h"
#include "ReportEngine.h"
#include "ReportPreview.h"
#include "SaleDocument.h"
#include "Sql.h"
#include "Templates.h"
#include "TemplateEditor.h"
#include "TestDatabase.h"
#include "TicketDesigner.h"

#include <QAction>
#include <QGraphicsView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QToolBar>
#include <QtTest>

using namespace reports;

using testdb::run;

namespace {

ObjectRef findObject(const ReportTemplate &layout, const QString &shown)
{
    for (int b = 0; b < layout.bands.size(); ++b) {
        for (int o = 0; o < layout.bands[b].objects.size(); ++o) {
            if (layout.bands[b].objects[o].displayText() == shown)
                return {b, o};
        }
    }
    return {};
}

// Presses the left button at from, moves with it held to to, and lets go.
void drag(QWidget *widget, QPoint from, QPoint to)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(widget->mapToGlobal(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

ReportTemplate builtInTicket()
{
    return *builtInTemplate(kTicketTemplate, nullptr);
}

const QLocale kSpanish(QLocale::Spanish, QLocale::Argentina);

// Decimal figures as text with a point; binding them as double stores them exactly.
struct Line
{
    int article;             // 0: a manual line
    const char *description; // stored on the line; null to leave it to the article
    const char *quantity;
    const char *price;
    const char *vatPerUnit;
    const char *rate = "21";
};

// Stores a document the way the counter does, with plain SQL; returns its IDF.
int storeDocument(const QSqlDatabase &db, const QString &letter, int number, int customer,
                  int operatorId, const char *total, const QList<Line> &lines)
{
    return sql::inTransaction(db, [&] {
        QSqlQuery doc = sql::prepare(db, QStringLiteral(
            "INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, ID_CLIENTE, LETRA, TOTAL, HORA, "
            "ID_OPERADOR) VALUES (0, :NUM, :FEC, :CLI, :LET, :TOT, :HOR, :OPE) RETURNING IDF"));
        doc.bindValue(":NUM", number);
        doc.bindValue(":FEC", QDate(2026, 3, 14));
        doc.bindValue(":CLI", customer);
        doc.bindValue(":LET", letter);
        doc.bindValue(":TOT", QByteArray(total).toDouble());
        doc.bindValue(":HOR", QTime(10, 30));
        doc.bindValue(":OPE", operatorId);
        sql::exec(doc);
        doc.next();
        const int idf = doc.value(0).toInt();
        for (const Line &l : lines) {
            QSqlQuery q = sql::prepare(db, QStringLiteral(
                "INSERT INTO DETALLE_DOC (IDD, IDFAC, IDART, CANTIDAD, PRECIO_VTA, FECHA, "
                "OPERADOR, IVA, IMPORTE_IVA, IDRUB, DESCRIPCION) VALUES (0, :F, :A, :C, :P, "
                ":FEC, 1, :R, :I, 1, :D)"));
            q.bindValue(":F", idf);
            q.bindValue(":A", l.article);
            q.bindValue(":C", QByteArray(l.quantity).toDouble());
            q.bindValue(":P", QByteArray(l.price).toDouble());
            q.bindValue(":FEC", QDate(2026, 3, 14));
            q.bindValue(":I", QByteArray(l.vatPerUnit).toDouble());
            q.bindValue(":R", QByteArray(l.rate).toDouble());
            q.bindValue(":D", l.description ? QVariant(QString::fromUtf8(l.description))
                                            : QVariant(QMetaType::fromType<QString>()));
            sql::exec(q);
        }
        return idf;
    });
}

int storeArticle(const QSqlDatabase &db, const QString &code, const QString &description)
{
    return sql::inTransaction(db, [&] {
        QSqlQuery q = sql::prepare(db, QStringLiteral(
            "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, ID_RUBRO) "
            "VALUES (0, :C, :D, 1, 21, 1) RETURNING ID"));
        q.bindValue(":C", code);
        q.bindValue(":D", description);
        sql::exec(q);
        q.next();
        return q.value(0).toInt();
    });
}

// The shop, a customer and a document of three lines: two articles (one described only by its
// article) and a manual line. Total 3950,99; the VAT it contains at 21 %
// 434,06 + 234,30 + 17,36 = 685,72; net 3265,27.
int storeSample(const QSqlDatabase &db, const QString &letter, int number = 4711)
{
    run(db, QStringLiteral("UPDATE EMPRESA SET NOMBRE = 'ALMACÉN LA ESQUINA', "
                           "DIRECCION = 'AV. SIEMPREVIVA 742', LOCALIDAD = 'VILLA ÑUÑOA', "
                           "TELEFONOS = '4444-5555', EMAIL = 'hola@esquina.test', "
                           "WEB = 'esquina.test'"));
    run(db, QStringLiteral("INSERT INTO CLIENTES (ID, NOMBRES, APELLIDOS, NUMDOC, DOMICILIO, "
                           "TELEFONO) VALUES (7, 'JOSÉ', 'PÉREZ', '20123456', 'CALLE 9', "
                           "'1122')"));
    const int yerba
        = storeArticle(db, QStringLiteral("7790001"), QStringLiteral("YERBA MATE 1KG"));
    const int queso = storeArticle(db, QStringLiteral("2000021"), QStringLiteral("QUESO"));
    return storeDocument(db, letter, number, 7, 1, "3950.99",
                         {{yerba, nullptr, "2", "1250.50", "217.03"},
                          {queso, "QUESO CREMOSO", "1.5", "899.99", "156.20"},
                          {0, "VARIOS CARNICERIA", "1", "100.00", "17.36"}});
}

// Whether the first page of a PDF has that size in millimetres, give or take the rounding to
// whole points that pdfinfo shows.
bool pdfPageIs(const QString &path, QSizeF mm)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    const QRegularExpressionMatch m = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)")
                                          .match(QString::fromUtf8(p.readAllStandardOutput()));
    const double pointsPerMm = 72 / 25.4;
    return m.hasMatch() && qAbs(m.captured(1).toDouble() - mm.width() * pointsPerMm) < 1
           && qAbs(m.captured(2).toDouble() - mm.height() * pointsPerMm) < 1;
}

QString scratchPdf(const QString &name)
{
    const QString path = QDir(TestDatabase::scratchFolder()).filePath(name + ".pdf");
    QFile::remove(path);
    return path;
}

// Hooks that write whatever would be printed or previewed into a PDF file.
PrintHooks pdfHooks(const QString &path, int *dialogs = nullptr, int *previews = nullptr)
{
    PrintHooks hooks;
    hooks.printDialog = [=](QPrinter &printer, QWidget *) {
        if (dialogs)
            ++*dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    };
    hooks.preview = [=](const PreparedReport &report, QWidget *) {
        if (previews)
            ++*previews;
        QCOMPARE(writePdf(report, path), QString());
    };
    return hooks;
}

int count(const QSqlDatabase &db, const QString &statement, int idf)
{
    QSqlQuery q = sql::prepare(db, statement);
    q.bindValue(":N", idf);
    sql::exec(q);
    q.next();
    return q.value(0).toInt();
}

} // namespace

class TestReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void builtInTemplates_data();
    void builtInTemplates();
    void valuesPrintInLocaleForm_data();
    void valuesPrintInLocaleForm();
    void longDocumentBreaksPages();
    void groupsAndSums();

    void documentPrints_data();
    void documentPrints();
    void vatIsContainedInTheTotal_data();
    void vatIsContainedInTheTotal();
    void notPrintedLetters_data();
    void notPrintedLetters();
    void onlyFirstShopRowHeadsTheDocument();
    void missingCustomerAndOperatorStillPrint();
    void documentWithoutLinesPrintsItsHeader();
    void unknownDocumentFails();
    void ticketThroughRealQueue();
    void printerProblemsKeepTheSale_data();
    void printerProblemsKeepTheSale();
    void noPrinterInstalled();
    void previewNavigatesAndExports();

    void editorKeepsObjectsInTheirBand_data();
    void editorKeepsObjectsInTheirBand();
    void editorTextMakesFieldOrText_data();
    void editorTextMakesFieldOrText();
    void redesignedTicketPrintsAndSurvivesRestart();
    void insertedFieldPrints();
    void unreadableSavedTicketFallsBack();
    void cleanup();
};

void TestReports::initTestCase()
{
    QLocale::setDefault(kSpanish);
}

void TestReports::builtInTemplates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSizeF>("paper");
    QTest::addColumn<QList<double>>("heights"); // title, header, master, detail, summary, footer
    const QList<double> a4{10, 36, 4, 7, 9, 43};
    QTest::newRow("ticket") << "frxReport1" << QSizeF(100, 279.4)
                            << QList<double>{8, 31, 4, 8, 9, 0};
    QTest::newRow("factura A") << "FacturaA" << QSizeF(210, 297) << a4;
    QTest::newRow("factura B") << "FacturaB" << QSizeF(210, 297) << a4;
    QTest::newRow("presupuesto") << "presupuesto" << QSizeF(210, 297) << a4;
    QTest::newRow("remito") << "Remito" << QSizeF(210, 297) << a4;
}

void TestReports::builtInTemplates()
{
    QFETCH(QString, name);
    QFETCH(QSizeF, paper);
    QFETCH(QList<double>, heights);
    QString error;
    const auto t = builtInTemplate(name, &error);
    QVERIFY2(t, qPrintable(error));
    QCOMPARE(t->paper, paper);
    QVERIFY(!t->landscape);
    QCOMPARE(t->margins, QMarginsF(3, 10, 3, 10));
    const BandType types[] = {BandType::ReportTitle, BandType::PageHeader,
                              BandType::MasterData,  BandType::DetailData,
                              BandType::ReportSummary, BandType::PageFooter};
    for (int i = 0; i < 6; ++i) {
        const Band *b = t->band(types[i]);
        QCOMPARE(b ? b->height : 0.0, heights[i]);
    }
    QCOMPARE(t->band(BandType::MasterData)->dataset, kCompanySet);
    QCOMPARE(t->band(BandType::DetailData)->dataset, kDocumentSet);
    // Every object stays inside the printable width and its band.
    for (const Band &b : t->bands) {
        for (const ReportObject &o : b.objects) {
            QVERIFY2(o.rect.right() <= t->printableWidth() + 1e-9, qPrintable(o.displayText()));
            QVERIFY2(o.rect.bottom() <= b.height + 1e-9, qPrintable(o.displayText()));
        }
    }
    const auto again = ReportTemplate::fromJson(t->toJson(), &error);
    QVERIFY2(again, qPrintable(error));
    QCOMPARE(*again, *t);
}

void TestReports::valuesPrintInLocaleForm_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<FieldValue>("value");
    QTest::addColumn<QString>("text");
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("money es") << kSpanish << FieldValue(Money::fromUnits(123450)) << "1234,50";
    QTest::newRow("money en") << en << FieldValue(Money::fromUnits(123450)) << "1234.50";
    QTest::newRow("negative") << kSpanish << FieldValue(Money::fromUnits(-5)) << "-0,05";
    QTest::newRow("weighed") << kSpanish << FieldValue(Quantity::fromUnits(1500)) << "1,5";
    QTest::newRow("weighed en") << en << FieldValue(Quantity::fromUnits(1500)) << "1.5";
    QTest::newRow("units") << kSpanish << FieldValue(Quantity::fromUnits(3000)) << "3";
    QTest::newRow("grams") << kSpanish << FieldValue(Quantity::fromUnits(125)) << "0,125";
    QTest::newRow("rate") << kSpanish << FieldValue(Rate::fromUnits(1050)) << "10,5";
    QTest::newRow("date") << kSpanish << FieldValue(QDate(2026, 3, 14))
                          << kSpanish.toString(QDate(2026, 3, 14), QLocale::ShortFormat);
    QTest::newRow("null") << kSpanish << FieldValue() << "";
}

void TestReports::valuesPrintInLocaleForm()
{
    QFETCH(QLocale, locale);
    QFETCH(FieldValue, value);
    QFETCH(QString, text);
    QCOMPARE(formatValue(value, locale), text);
}

void TestReports::longDocumentBreaksPages()
{
    const auto layout = builtInTemplate(QStringLiteral("FacturaA"), nullptr);
    QVERIFY(layout);
    ReportData data = saleDocumentShape();
    for (int i = 1; i <= 200; ++i)
        data.sets[0].rows.append({Money::fromUnits(100), Quantity::fromUnits(1000),
                                  Money::fromUnits(100), Rate::fromUnits(2100),
                                  Money::fromUnits(17), QStringLiteral("ARTICULO %1").arg(i),
                                  QStringLiteral("C%1").arg(i)});
    data.sets[0].constants[QStringLiteral("TOTAL")] = Money::fromUnits(20000);
    data.sets[1].rows.append({QStringLiteral("TIENDA"), {}, {}, {}, {}, {}});
    const PreparedReport report = prepareReport(*layout, data, kSpanish);

    const double footerTop
        = layout->printableHeight() - layout->band(BandType::PageFooter)->height;
    QStringList printed;
    for (int p = 0; p < report.pages.size(); ++p) {
        const PreparedPage &page = report.pages[p];
        QList<BandType> kinds;
        for (const PreparedBand &b : page.bands) {
            const Band &band = layout->bands[b.band];
            kinds.append(band.type);
            if (band.type != BandType::PageFooter)
                QVERIFY2(b.top + band.height <= footerTop + 1e-9, "a band runs into the footer");
            if (band.type == BandType::DetailData)
                printed.append(b.texts[1]);
        }
        QCOMPARE(kinds.count(BandType::ReportTitle), p == 0 ? 1 : 0);
        QCOMPARE(kinds.first(), p == 0 ? BandType::ReportTitle : BandType::PageHeader);
        QCOMPARE(kinds.count(BandType::PageHeader), 1);
        QCOMPARE(kinds.last(), BandType::PageFooter);
        QCOMPARE(kinds.count(BandType::ReportSummary), p == report.pages.size() - 1 ? 1 : 0);
    }
    QVERIFY(report.pages.size() >= 5);
    QCOMPARE(printed.size(), 200);
    QCOMPARE(printed.first(), QStringLiteral("ARTICULO 1"));
    QCOMPARE(printed.last(), QStringLiteral("ARTICULO 200"));
}

void TestReports::groupsAndSums()
{
    // A landscape report of sales grouped by category, with group and report totals.
    const QByteArray json = R"({
      "name": "ventas", "page": {"width": 210, "height": 297, "orientation": "landscape"},
      "bands": [
        {"type": "groupHeader", "height": 6, "condition": "ventas.RUBRO",
         "objects": [{"kind": "text", "rect": [0, 0, 100, 6],
                      "text": "Rubro [ventas.RUBRO]"}]},
        {"type": "detailData", "height": 5, "dataset": "ventas",
         "objects": [{"kind": "field", "rect": [0, 0, 50, 5],
                      "dataset": "ventas", "field": "IMPORTE"}]},
        {"type": "groupFooter", "height": 6,
         "objects": [{"kind": "text", "rect": [0, 0, 100, 6],
                      "text": "Subtotal [SUM(ventas.IMPORTE)]"}]},
        {"type": "reportSummary", "height": 6,
         "objects": [{"kind": "text", "rect": [0, 0, 100, 6],
                      "text": "Total [SUM(ventas.IMPORTE)] [otro.X]"}]}
      ]})";
    QString error;
    const auto layout = ReportTemplate::fromJson(json, &error);
    QVERIFY2(layout, qPrintable(error));
    QCOMPARE(layout->pageSize(), QSizeF(297, 210));
    DataSet sales{
        QStringLiteral("ventas"), {QStringLiteral("RUBRO"), QStringLiteral("IMPORTE")}, {}, {}};
    for (const auto &[category, cents] : {std::pair{"BEBIDAS", 150}, {"BEBIDAS", 250},
                                          {"LACTEOS", 1001}, {"VARIOS", 1}, {"VARIOS", 2}})
        sales.rows.append({QString::fromLatin1(category), Money::fromUnits(cents)});
    const PreparedReport report = prepareReport(*layout, ReportData{{sales}}, kSpanish);
    QStringList lines;
    for (const PreparedBand &b : report.pages.value(0).bands)
        lines.append(b.texts.value(0));
    QCOMPARE(lines, (QStringList{"Rubro BEBIDAS", "1,50", "2,50", "Subtotal 4,00",
                                 "Rubro LACTEOS", "10,01", "Subtotal 10,01",
                                 "Rubro VARIOS", "0,01", "0,02", "Subtotal 0,03",
                                 "Total 14,04 [otro.X]"}));
}

void TestReports::documentPrints_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("isTicket");
    QTest::addColumn<bool>("showsTaxes");
    QTest::newRow("ticket") << "C" << "" << true << false;
    QTest::newRow("factura A") << "A" << "FACTURA \"A\"" << false << true;
    QTest::newRow("factura B") << "B" << "FACTURA \"B\"" << false << true;
    QTest::newRow("presupuesto") << "P" << "PRESUPUESTO" << false << true;
    QTest::newRow("remito") << "R" << "REMITO" << false << false;
}

void TestReports::documentPrints()
{
    QFETCH(QString, letter);
    QFETCH(QString, title);
    QFETCH(bool, isTicket);
    QFETCH(bool, showsTaxes);
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, letter);
    const QString pdf = scratchPdf("document" + letter);
    int dialogs = 0;
    int previews = 0;
    const PrintResult result = ImprimirDocumento(t.dm.DB, letter, idf, nullptr,
                                                 pdfHooks(pdf, &dialogs, &previews));
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(result.outcome, isTicket ? PrintOutcome::Printed : PrintOutcome::Previewed);
    QCOMPARE(dialogs, isTicket ? 1 : 0);
    QCOMPARE(previews, isTicket ? 0 : 1);

    QVERIFY(pdfPageIs(pdf, isTicket ? QSizeF(100, 279.4) : QSizeF(210, 297)));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("ALMACÉN LA ESQUINA"), qPrintable(text));
    QVERIFY(text.contains("AV. SIEMPREVIVA 742"));
    QVERIFY(text.contains("VILLA ÑUÑOA"));
    QVERIFY(text.contains("TE: 4444-5555"));
    QVERIFY(text.contains("Nº Ticket:"));
    QVERIFY(text.contains(kSpanish.toString(QDate(2026, 3, 14), QLocale::ShortFormat)));
    QVERIFY2(text.contains(QRegularExpression("(^|\\s)4711(\\s|$)")), "the document's number");
    // Lines in the order they were entered, the manual one with its own description.
    const qsizetype yerba = text.indexOf("YERBA MATE 1KG");
    const qsizetype queso = text.indexOf("QUESO CREMOSO");
    const qsizetype manual = text.indexOf("VARIOS CARNICERIA");
    QVERIFY(yerba >= 0 && queso > yerba && manual > queso);
    for (const char *figure : {"2501,00", "1250,50", "1,5", "899,99", "1349,99", "100,00"})
        QVERIFY2(text.contains(figure), figure);
    QVERIFY(text.contains("TOTAL"));
    QVERIFY(text.contains("3950,99"));
    QCOMPARE(text.contains("Impuestos"), showsTaxes);
    QCOMPARE(text.contains("685,72"), showsTaxes);
    QCOMPARE(text.contains("Neto") && text.contains("3265,27"), letter == "A");
    if (!isTicket) {
        QVERIFY(text.contains(title));
        // The letter box holds the document's own letter, alone on its line.
        QVERIFY2(text.contains(QRegularExpression("(^|\\n)" + letter + "\\n")), qPrintable(text));
        for (const char *customer : {"JOSÉ", "PÉREZ", "20123456", "CALLE 9", "1122"})
            QVERIFY2(text.contains(QString::fromUtf8(customer)), customer);
        for (const char *column : {"CODIGO", "DESCRIPCION", "CANTIDAD", "PRECIO", "SUBTOTAL"})
            QVERIFY2(text.contains(column), column);
        QVERIFY(text.contains("7790001"));
    } else {
        for (const char *column : {"DESCRIPCION", "CANTIDAD", "PRECIO", "SUBTOTAL"})
            QVERIFY2(text.contains(column), column);
    }
}

void TestReports::vatIsContainedInTheTotal_data()
{
    QTest::addColumn<QList<Line>>("lines");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("vat");
    // Each line's VAT is its amount x rate / (100 + rate), rounded half away from zero.
    QTest::newRow("121 at 21") << QList<Line>{{0, "A", "1", "121.00", "21.00"}} << "121.00"
                               << "21.00";
    QTest::newRow("each line rounded") << QList<Line>{{0, "A", "1", "1.00", "0.17"},
                                                     {0, "B", "1", "1.00", "0.17"},
                                                     {0, "C", "1", "1.00", "0.17"}}
                                       << "3.00" << "0.51"; // 3 x 0.1736
    QTest::newRow("rates mixed")
        << QList<Line>{{0, "A", "3", "10.00", "1.74"}, {0, "B", "1", "99.99", "9.50", "10.5"},
                       {0, "C", "2", "5.00", "0", "0"}}
        << "139.99" << "14.71"; // 5.21 + 9.50 + 0
    QTest::newRow("weighed") << QList<Line>{{0, "A", "0.125", "7999.00", "1388.26"}} << "999.88"
                             << "173.53"; // 999.875 stored as 999.88
    QTest::newRow("return line") << QList<Line>{{0, "A", "2", "100.00", "17.36"},
                                                {0, "A", "-1", "100.00", "17.36"}}
                                 << "100.00" << "17.35"; // 34.71 - 17.36
}

void TestReports::vatIsContainedInTheTotal()
{
    QFETCH(QList<Line>, lines);
    QFETCH(QString, total);
    QFETCH(QString, vat);
    TestDatabase t;
    const int idf = storeDocument(t.dm.DB, "A", 1, 1, 1, total.toUtf8().constData(), lines);
    const ReportData data = loadSaleDocument(t.dm.DB, "A", idf);
    const auto &c = data.sets[0].constants;
    const Money tax = std::get<Money>(c.value("IMPUESTOS"));
    const Money net = std::get<Money>(c.value("NETO"));
    QCOMPARE(tax, *Money::parse(vat, QLocale::c()));
    QCOMPARE(net + tax, std::get<Money>(c.value("TOTAL")));
    QCOMPARE(net + tax, *Money::parse(total, QLocale::c()));
}

void TestReports::notPrintedLetters_data()
{
    QTest::addColumn<QString>("letter");
    QTest::newRow("nota de crédito") << "NC";
    QTest::newRow("nota de débito") << "ND";
    QTest::newRow("empty") << "";
}

void TestReports::notPrintedLetters()
{
    QFETCH(QString, letter);
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, letter.isEmpty() ? QStringLiteral("NC") : letter);
    int dialogs = 0;
    int previews = 0;
    const PrintResult result = ImprimirDocumento(
        t.dm.DB, letter, idf, nullptr, pdfHooks(scratchPdf("none"), &dialogs, &previews));
    QCOMPARE(result.outcome, PrintOutcome::NothingToPrint);
    QVERIFY(result.error.isEmpty());
    QCOMPARE(dialogs + previews, 0);
}

void TestReports::onlyFirstShopRowHeadsTheDocument()
{
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, "A");
    run(t.dm.DB, QStringLiteral("INSERT INTO EMPRESA (NOMBRE) VALUES ('OTRA SUCURSAL')"));
    const QString pdf = scratchPdf("twoshops");
    QCOMPARE(ImprimirDocumento(t.dm.DB, "A", idf, nullptr, pdfHooks(pdf)).outcome,
             PrintOutcome::Previewed);
    const QString text = pdfText(pdf);
    QCOMPARE(text.count("YERBA MATE 1KG"), 1);
    QCOMPARE(text.count("VARIOS CARNICERIA"), 1);
}

void TestReports::missingCustomerAndOperatorStillPrint()
{
    TestDatabase t;
    run(t.dm.DB, QStringLiteral("UPDATE EMPRESA SET NOMBRE = 'KIOSCO'"));
    const int idf = storeDocument(t.dm.DB, "B", 12, 999, 99, "50.00",
                                  {{0, "RECARGA", "1", "50.00", "8.68"}});
    const QString pdf = scratchPdf("orphan");
    const PrintResult result = ImprimirDocumento(t.dm.DB, "B", idf, nullptr, pdfHooks(pdf));
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    const QString text = pdfText(pdf);
    for (const char *s : {"KIOSCO", "FACTURA \"B\"", "RECARGA", "50,00", "8,68"})
        QVERIFY2(text.contains(s), s);
}

void TestReports::documentWithoutLinesPrintsItsHeader()
{
    TestDatabase t;
    run(t.dm.DB, QStringLiteral("UPDATE EMPRESA SET NOMBRE = 'KIOSCO'"));
    const int idf = storeDocument(t.dm.DB, "C", 31, 1, 1, "12.50", {});
    const QString pdf = scratchPdf("nolines");
    QCOMPARE(ImprimirDocumento(t.dm.DB, "C", idf, nullptr, pdfHooks(pdf)).outcome,
             PrintOutcome::Printed);
    const QString text = pdfText(pdf);
    for (const char *s : {"KIOSCO", "Nº Ticket:", "31", "TOTAL", "12,50"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
}

void TestReports::unknownDocumentFails()
{
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, "A");
    int previews = 0;
    // Stored as "A": asking for it as a ticket, or for a document that does not exist, fails.
    for (const auto &[letter, id] :
         {std::pair{QStringLiteral("C"), idf}, {QStringLiteral("A"), 999}}) {
        const PrintResult r = ImprimirDocumento(
            t.dm.DB, letter, id, nullptr, pdfHooks(scratchPdf("unknown"), nullptr, &previews));
        QCOMPARE(r.outcome, PrintOutcome::Failed);
        QVERIFY2(r.error.contains("No se encontró el documento"), qPrintable(r.error));
        QVERIFY(r.error.contains("La venta quedó guardada."));
    }
    QCOMPARE(previews, 0);
}

void TestReports::ticketThroughRealQueue()
{
    if (QPrinterInfo::printerInfo(QStringLiteral("TarvoPDF")).isNull())
        QFAIL("the queue TarvoPDF is missing: run scripts/test-services.sh");
    TestDatabase t;
    // A number of this run's own, so another program printing on the queue cannot pass for us.
    const int number = 100000 + int(QCoreApplication::applicationPid() % 800000);
    const int idf = storeSample(t.dm.DB, "C", number);
    const QString out = QStringLiteral("/tmp/tarvo-print/TarvoPDF.pdf");
    QFile::remove(out);
    QString chosen;
    PrintHooks hooks;
    hooks.printDialog = [&](QPrinter &printer, QWidget *) {
        chosen = printer.printerName();
        printer.setPrinterName(QStringLiteral("TarvoPDF"));
        return true;
    };
    const PrintResult result = ImprimirDocumento(t.dm.DB, "C", idf, nullptr, hooks);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(result.outcome, PrintOutcome::Printed);
    QCOMPARE(chosen, QPrinterInfo::defaultPrinterName());
    // CUPS writes the job when its queue gets to it.
    QTRY_VERIFY_WITH_TIMEOUT(pdfText(out).contains(QString::number(number)), 60000);
    const QString text = pdfText(out);
    for (const char *s : {"ALMACÉN LA ESQUINA", "Nº Ticket:", "VARIOS CARNICERIA", "3950,99"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
}

void TestReports::printerProblemsKeepTheSale_data()
{
    QTest::addColumn<QString>("printer"); // a queue name, or a PDF path the printer cannot write
    QTest::addColumn<bool>("accept");
    QTest::addColumn<PrintOutcome>("outcome");
    QTest::addColumn<QString>("message");
    QTest::newRow("queue stopped") << "TarvoDetenida" << true << PrintOutcome::Failed
                                   << "La impresora «TarvoDetenida» está detenida";
    QTest::newRow("output unwritable") << "/no/existe/ticket.pdf" << true << PrintOutcome::Failed
                                       << "No se pudo comenzar a imprimir";
    QTest::newRow("cancelled") << "" << false << PrintOutcome::Cancelled << "";
}

void TestReports::printerProblemsKeepTheSale()
{
    QFETCH(QString, printer);
    QFETCH(bool, accept);
    QFETCH(PrintOutcome, outcome);
    QFETCH(QString, message);
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, "C");
    PrintHooks hooks;
    hooks.printDialog = [&](QPrinter &p, QWidget *) {
        if (printer.startsWith('/')) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(printer);
        } else if (!printer.isEmpty()) {
            p.setPrinterName(printer);
        }
        return accept;
    };
    const PrintResult result = ImprimirDocumento(t.dm.DB, "C", idf, nullptr, hooks);
    QCOMPARE(result.outcome, outcome);
    QVERIFY2(result.error.contains(message), qPrintable(result.error));
    if (outcome == PrintOutcome::Failed)
        QVERIFY(result.error.endsWith("La venta quedó guardada."));
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS WHERE IDF = :N", idf), 1);
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM DETALLE_DOC WHERE IDFAC = :N", idf), 3);
}

void TestReports::noPrinterInstalled()
{
    // libcups reads its server once per process: the case runs again in a child process that
    // talks to no CUPS at all.
    if (qEnvironmentVariableIsEmpty("TARVO_TEST_NO_CUPS")) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVO_TEST_NO_CUPS", "1");
        env.insert("CUPS_SERVER", QDir(TestDatabase::scratchFolder()).filePath("no-cups.sock"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"noPrinterInstalled"});
        QVERIFY(child.waitForFinished(300000));
        QVERIFY2(child.exitCode() == 0, child.readAll().constData());
        return;
    }
    QVERIFY(QPrinterInfo::availablePrinterNames().isEmpty());
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, "C");
    int dialogs = 0;
    const PrintResult result = ImprimirDocumento(t.dm.DB, "C", idf, nullptr,
                                                 pdfHooks(scratchPdf("nocups"), &dialogs));
    QCOMPARE(result.outcome, PrintOutcome::Failed);
    QCOMPARE(result.error, QStringLiteral("No hay ninguna impresora instalada: el ticket no se "
                                          "imprimió. La venta quedó guardada."));
    QCOMPARE(dialogs, 0);
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM DETALLE_DOC WHERE IDFAC = :N", idf), 3);
}

void TestReports::previewNavigatesAndExports()
{
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, "A");
    const auto layout = builtInTemplate(QStringLiteral("FacturaA"), nullptr);
    ReportData data = loadSaleDocument(t.dm.DB, "A", idf);
    const auto line = data.sets[0].rows.first();
    for (int i = 0; i < 60; ++i)
        data.sets[0].rows.append(line);
    ReportPreview preview(prepareReport(*layout, data));
    preview.show();
    QCOMPARE(preview.pageCount(), 3);
    preview.goToPage(3);
    QCOMPARE(preview.currentPage(), 3);
    preview.goToPage(9);
    QCOMPARE(preview.currentPage(), 3);
    QStringList captions;
    for (const QAction *a : preview.findChild<QToolBar *>()->actions())
        captions.append(a->text());
    for (const char *c : {"Imprimir", "Configurar página", "Exportar a PDF", "Acercar", "Alejar",
                          "Primera", "Anterior", "Siguiente", "Última", "Cerrar"})
        QVERIFY2(captions.contains(QString::fromUtf8(c)), c);
    const QString pdf = scratchPdf("preview");
    QCOMPARE(preview.exportPdf(pdf), QString());
    QCOMPARE(pdfText(pdf).count("Nº Ticket:"), 3);
    QVERIFY(!preview.exportPdf("/no/existe/x.pdf").isEmpty());
}

void TestReports::cleanup()
{
    QFile::remove(savedTicketPath());
}

void TestReports::editorKeepsObjectsInTheirBand_data()
{
    // The ticket's title band: 94 mm wide, 8 mm high.
    QTest::addColumn<QRectF>("asked");
    QTest::addColumn<QRectF>("got");
    QTest::newRow("inside") << QRectF(10, 1, 30, 5) << QRectF(10, 1, 30, 5);
    QTest::newRow("off the top left") << QRectF(-5, -3, 20, 4) << QRectF(0, 0, 20, 4);
    QTest::newRow("off the bottom right") << QRectF(90, 6, 20, 4) << QRectF(74, 4, 20, 4);
    QTest::newRow("larger than the band") << QRectF(3, 0, 200, 50) << QRectF(0, 0, 94, 8);
    QTest::newRow("too small to grab") << QRectF(10, 2, 0.2, 0) << QRectF(10, 2, 1, 1);
    QTest::newRow("tenths") << QRectF(10.04, 2.06, 30.01, 4.44) << QRectF(10, 2.1, 30, 4.4);
}

void TestReports::editorKeepsObjectsInTheirBand()
{
    QFETCH(QRectF, asked);
    QFETCH(QRectF, got);
    TemplateEditor editor(builtInTicket());
    const ObjectRef title = findObject(editor.layout(), "[frxEMPRESA.NOMBRE]");
    QCOMPARE(title.band, 0);
    QVERIFY(!editor.isModified());
    QCOMPARE(editor.setGeometry(title, asked), got);
    QCOMPARE(editor.object(title)->rect, got);
    QVERIFY(editor.isModified());
}

void TestReports::editorTextMakesFieldOrText_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<ObjectKind>("kind");
    QTest::newRow("text to field") << "TOTAL" << "[frxultdoc.IMPUESTOS]" << ObjectKind::DataField;
    QTest::newRow("field to text") << "[frxultdoc.TOTAL]"
                                   << "$ [frxultdoc.TOTAL]" << ObjectKind::Text;
    QTest::newRow("field to field") << "[frxultdoc.TOTAL]"
                                    << " [frxEMPRESA.WEB] " << ObjectKind::DataField;
    QTest::newRow("text to text") << "TOTAL" << "TOTAL A PAGAR" << ObjectKind::Text;
}

void TestReports::editorTextMakesFieldOrText()
{
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(ObjectKind, kind);
    TemplateEditor editor(builtInTicket());
    const ObjectRef ref = findObject(editor.layout(), start);
    QVERIFY(ref.isValid());
    editor.setText(ref, typed);
    QCOMPARE(editor.object(ref)->kind, kind);
    QCOMPARE(editor.object(ref)->displayText(), typed.trimmed());
}

void TestReports::redesignedTicketPrintsAndSurvivesRestart()
{
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, "C");
    auto printTicket = [&](const QString &name) {
        const QString pdf = scratchPdf(name);
        const PrintResult r = ImprimirDocumento(t.dm.DB, "C", idf, nullptr, pdfHooks(pdf));
        return r.outcome == PrintOutcome::Printed ? pdfText(pdf) : r.error;
    };

    TicketDesigner designer(builtInTicket());
    designer.resize(1000, 900);
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    QWidget *viewport = designer.view()->viewport();

    // Drag "Nº Ticket:" 10 mm to the left, then narrow it by 5 mm with its corner handle.
    const ObjectRef caption = findObject(designer.editor().layout(), "Nº Ticket:");
    const QRectF before = designer.editor().object(caption)->rect;
    const double px = TicketDesigner::kPixelsPerMm;
    QPoint from = designer.viewportRect(caption).center();
    drag(viewport, from, from - QPoint(int(10 * px), 0));
    QCOMPARE(designer.selection(), caption);
    QCOMPARE(designer.editor().object(caption)->rect, before.translated(-10, 0));
    from = designer.viewportRect(caption).bottomRight() - QPoint(2, 2);
    drag(viewport, from, from - QPoint(int(5 * px), 0));
    QCOMPARE(designer.editor().object(caption)->rect.width(), before.width() - 5);

    // Retype the total's caption in the property box.
    const ObjectRef total = findObject(designer.editor().layout(), "TOTAL");
    designer.select(total);
    auto *text = designer.findChild<QLineEdit *>("texto");
    text->selectAll();
    QTest::keyClicks(text, "TOTAL A PAGAR");
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(designer.editor().object(total)->text, QStringLiteral("TOTAL A PAGAR"));
    QVERIFY(designer.save());
    QVERIFY(QFile::exists(savedTicketPath()));

    QVERIFY(printTicket("redesigned").contains("TOTAL A PAGAR"));

    // A restart reads the saved design back.
    const auto reloaded = documentTemplate(kTicketTemplate, nullptr);
    QVERIFY(reloaded);
    QCOMPARE(*reloaded, designer.editor().layout());
    QCOMPARE(reloaded->bands[caption.band].objects[caption.object].rect.x(), before.x() - 10);

    // Back to the built-in design: the file goes, the ticket prints as shipped.
    designer.restoreBuiltIn();
    QVERIFY(designer.save());
    QVERIFY(!QFile::exists(savedTicketPath()));
    const QString shipped = printTicket("shipped");
    QVERIFY2(shipped.contains("TOTAL") && !shipped.contains("TOTAL A PAGAR"), qPrintable(shipped));
}

void TestReports::insertedFieldPrints()
{
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, "C");
    TicketDesigner designer(builtInTicket());
    designer.select(findObject(designer.editor().layout(), "[frxEMPRESA.DIRECCION]"));
    auto *fields = designer.findChild<QTreeWidget *>("campos");
    const auto found = fields->findItems("NUMDOC", Qt::MatchRecursive);
    const auto customer = std::find_if(found.begin(), found.end(), [](QTreeWidgetItem *i) {
        return i->parent() && i->parent()->text(0) == kCustomerSet;
    });
    QVERIFY(customer != found.end());
    fields->setCurrentItem(*customer);
    designer.insertChosenField();
    const ObjectRef inserted = designer.selection();
    QCOMPARE(inserted.band, 1); // the page header, where the chosen object was
    QCOMPARE(designer.editor().object(inserted)->displayText(), "[frxDBDataset2.NUMDOC]");
    QVERIFY(designer.save());

    const QString pdf = scratchPdf("inserted");
    QCOMPARE(ImprimirDocumento(t.dm.DB, "C", idf, nullptr, pdfHooks(pdf)).outcome,
             PrintOutcome::Printed);
    QVERIFY(pdfText(pdf).contains("20123456"));
}

void TestReports::unreadableSavedTicketFallsBack()
{
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, "C");
    QFile file(savedTicketPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{ \"bands\": [");
    file.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("El diseño no es un documento JSON"));
    const QString pdf = scratchPdf("fallback");
    QCOMPARE(ImprimirDocumento(t.dm.DB, "C", idf, nullptr, pdfHooks(pdf)).outcome,
             PrintOutcome::Printed);
    QVERIFY(pdfText(pdf).contains("3950,99"));
}

QTEST_MAIN(TestReports)
#include "test_reports.moc"
