/*
 * Tests the new-document dialog, TFnueva, and the pieces its choice passes through. The customer
 * is typed by surname into a combo box whose completer lists the matches, and the dialog emits
 * documentoElegido with the chosen letter and customer or shows a message and stays open.
 * CustomerMatches is read a page at a time until it has every match. The invoice test then follows
 * one chosen kind through the fiscal document, the stored row and the day's sales report.
 */
#include "CounterFixture.h"
#include "CustomerMatches.h"
#include "FiscalDocument.h"
#include "FiscalSettings.h"
#include "SaleStore.h"
#include "SalesReport.h"
#include "TFnueva.h"
#include "WindowDriver.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The new-document dialog: its customer, chosen by surname, and the list of matches it reads.
class TestNewDocument : public QObject
{
    Q_OBJECT

private slots:
    void customerBox_data();
    void customerBox();
    void customerListIsReadByPages();
    void kindsTheShopIssues_data();
    void kindsTheShopIssues();
};

void TestNewDocument::customerBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("pick"); // the row chosen in the list; -1: none
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("chosen"); // NOMBRES of the customer of the sale; empty: refused
    QTest::addColumn<QString>("message");
    // Matches are case-insensitive and sorted ignoring case, so "gomara" comes first. In the first
    // row, pick 3 is GONZALEZ, PEDRO.
    const QStringList go{"gomara, luis", "GOMEZ, ANA", "GOMEZ, JUAN", "GONZALEZ, PEDRO"};
    QTest::newRow("prefix in any case, chosen from the list") << "go" << 3 << go << "PEDRO"
                                                              << "";
    QTest::newRow("one of two equal surnames chosen") << "Gomez" << 1 << go.mid(1, 2) << "JUAN"
                                                      << "";
    QTest::newRow("whole surname typed, one customer")
        << "perez" << -1 << QStringList{"PEREZ, MARTA"} << "MARTA"
        << "";
    QTest::newRow("two customers with the typed surname")
        << "GOMEZ" << -1 << go.mid(1, 2) << ""
        << "Hay varios clientes con ese apellido; elija uno de la lista.";
    QTest::newRow("no such customer")
        << "lopez" << -1 << QStringList() << ""
        << "No existe un cliente con ese apellido; agréguelo en Configuración -> Clientes";
}

void TestNewDocument::customerBox()
{
    QFETCH(QString, typed);
    QFETCH(int, pick);
    QFETCH(QStringList, listed);
    QFETCH(QString, chosen);
    QFETCH(QString, message);
    CounterFixture c;
    // Each customer is inserted with ID 0, and the id it really gets is read back through the
    // Cliente the signal carries.
    for (const auto &[apellidos, nombres] : {std::pair{"GOMEZ", "JUAN"},
                                             {"GOMEZ", "ANA"},
                                             {"gomara", "luis"},
                                             {"GONZALEZ", "PEDRO"},
                                             {"PEREZ", "MARTA"}})
        testdb::run(c.t.dm.DB, "INSERT INTO CLIENTES (ID, APELLIDOS, NOMBRES) VALUES (0, :a, :n)",
                    {{":a", apellidos}, {":n", nombres}});
    TFnueva dlg(c.t.dm.DB, c.sale);
    // Counts each documentoElegido emitted, with its arguments.
    QSignalSpy given(&dlg, &TFnueva::documentoElegido);
    QStringList told;
    // Every message box is answered OK and its text collected in told.
    windowdriver::answerEveryBox("OK", &told);
    windowdriver::showOnScreen(&dlg);
    QLineEdit *box = windowdriver::child<QComboBox>(&dlg, "apellidocli")->lineEdit();
    // The box may start with text in it, which would change the prefix, so it is cleared first.
    box->clear();
    QTest::keyClicks(box, typed);

    QStringList shown;
    auto *apellidos = windowdriver::child<QCompleter>(&dlg, "apellidos");
    QAbstractItemModel *list = apellidos->completionModel();
    for (int r = 0; r < list->rowCount(); ++r)
        shown << list->index(r, 0).data().toString();
    QCOMPARE(shown, listed);
    // The popup shows only when there is at least one match.
    QCOMPARE(apellidos->popup()->isVisible(), !listed.isEmpty());
    if (pick >= 0) {
        apellidos->popup()->setCurrentIndex(list->index(pick, 0));
        QTest::keyClick(apellidos->popup(), Qt::Key_Return);
        QCOMPARE(windowdriver::child<QLabel>(&dlg, "DBText1")->text(), chosen);
    }
    // Choosing kind A with a customer that is missing or ambiguous shows the message, leaves the
    // dialog open and emits nothing.
    dlg.chooseDocument("A");
    QCOMPARE(told, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(dlg.isVisible(), chosen.isEmpty());
    QCOMPARE(given.size(), chosen.isEmpty() ? 0 : 1);
    if (chosen.isEmpty())
        return;
    // The signal carries the letter first and then the Cliente.
    QCOMPARE(given.last().at(0).toString(), QString("A"));
    const Cliente cliente = given.last().at(1).value<Cliente>();
    QCOMPARE(testdb::scalar(c.t.dm.DB, "SELECT NOMBRES FROM CLIENTES WHERE ID = :id",
                            {{":id", cliente.id}})
                 .toString(),
             chosen);
    QCOMPARE(testdb::scalar(c.t.dm.DB, "SELECT APELLIDOS FROM CLIENTES WHERE ID = :id",
                            {{":id", cliente.id}})
                 .toString(),
             cliente.apellidos);
}

void TestNewDocument::customerListIsReadByPages()
{
    TestDatabase t;
    // Surnames ZAPATA 000 to ZAPATA 119 are zero-padded so that text order is numeric order.
    for (int i = 0; i < 120; ++i)
        testdb::run(t.dm.DB, "INSERT INTO CLIENTES (ID, APELLIDOS) VALUES (0, :a)",
                    {{":a", QString("ZAPATA %1").arg(i, 3, 10, QChar('0'))}});
    CustomerMatches matches(t.dm.DB);
    // The lowercase prefix "zap" matches the upper-case surnames. Only the first page, kPage rows,
    // is read at first.
    matches.setPrefix("zap");
    QCOMPARE(matches.rowCount(), CustomerMatches::kPage);
    QStringList read;
    // Fetches page after page until nothing is left, giving 120 rows in order with no repeats.
    while (matches.canFetchMore({}))
        matches.fetchMore({});
    QCOMPARE(matches.rowCount(), 120);
    for (int r = 0; r < matches.rowCount(); ++r)
        read << matches.cliente(r).apellidos;
    QCOMPARE(read.first(), QString("ZAPATA 000"));
    QCOMPARE(read.last(), QString("ZAPATA 119"));
    QCOMPARE(read.removeDuplicates(), 0);
    // An empty prefix lists no one.
    matches.setPrefix(QString());
    QCOMPARE(matches.rowCount(), 0);
}

void TestNewDocument::kindsTheShopIssues_data()
{
    QTest::addColumn<QString>("condition"); // EMPRESA.CONDICION_IVA; empty: not set
    QTest::addColumn<QString>("invoice");   // the invoice button the cashier clicks
    QTest::addColumn<QString>("kind");      // the kind it gives the sale
    QTest::addColumn<QString>("stored");    // DOCUMENTOS.LETRA
    QTest::addColumn<int>("cbteTipo");      // the authority's kind
    QTest::newRow("responsable inscripto: factura B") << "Responsable Inscripto"
                                                      << "btn_factura_B"
                                                      << "B"
                                                      << "B" << 6;
    // A cbteTipo of 0 means the fiscal kind is not checked for that row.
    QTest::newRow("condition not set yet: as before") << ""
                                                      << "btn_factura_A"
                                                      << "A"
                                                      << "A" << 0;
    // For these conditions the C button gives the sale the kind FC, which is stored and reported
    // as C.
    QTest::newRow("monotributo: factura C") << "Monotributo"
                                            << "btn_factura_C"
                                            << "FC"
                                            << "C" << 11;
    QTest::newRow("exento: factura C") << "Exento"
                                       << "btn_factura_C"
                                       << "FC"
                                       << "C" << 11;
}

// A shop is offered the invoices it may issue, and what it chose is stored, sent and reported
// as the same letter.
void TestNewDocument::kindsTheShopIssues()
{
    QFETCH(QString, condition);
    QFETCH(QString, invoice);
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    QFETCH(int, cbteTipo);
    counterfixture::Counter c;
    if (!condition.isEmpty())
        testdb::run(c.t.dm.DB, "UPDATE EMPRESA SET CUIT = '30712345671', CONDICION_IVA = :c",
                    {{":c", condition}});
    TFnueva dlg(c.t.dm.DB, c.sale);
    // Does what the caller of the dialog would do: it gives the sale the chosen letter and
    // customer.
    connect(&dlg, &TFnueva::documentoElegido, &c.sale,
            [&c](const QString &letra, const Cliente &cl) {
                c.sale.setDocument(letra, cl.id, cl.apellidos);
            });
    windowdriver::showOnScreen(&dlg);
    // A shop storing C shows only Factura C, and any other shop shows A and B and hides C.
    const bool vatCharging = stored != u"C";
    for (const char *name : {"btn_factura_A", "btn_factura_B"})
        QCOMPARE(windowdriver::child<QPushButton>(&dlg, name)->isVisible(), vatCharging);
    auto *facturaC = windowdriver::child<QPushButton>(&dlg, "btn_factura_C");
    QCOMPARE(facturaC->isVisible(), !vatCharging);
    QCOMPARE(facturaC->text(), QStringLiteral("&Factura C"));
    // Every shop keeps its ticket, quotation, delivery note and notes.
    for (const char *name :
         {"SpeedButton1", "Btn_presupuesto", "Btn_remito", "Btn_credito", "Btn_debito"})
        QVERIFY2(windowdriver::child<QPushButton>(&dlg, name)->isVisible(), name);
    // A kind the shop does not issue is not chosen, even asked for by its letter.
    dlg.chooseDocument(vatCharging ? "FC" : "B");
    QVERIFY(dlg.isVisible());
    // The refused kind leaves the sale with the letter it started with, C.
    QCOMPARE(c.sale.letter(), QString("C"));

    windowdriver::child<QPushButton>(&dlg, invoice.toLatin1().constData())->click();
    QVERIFY(!dlg.isVisible());
    // The button chosen sets the sale's kind, for example FC for a shop that issues C.
    QCOMPARE(c.sale.letter(), kind);
    FiscalSettings fiscal;
    // With fiscal settings active, the fiscal document built for the sale must carry the expected
    // cbteTipo.
    fiscal.activa = true;
    // The sale gets a line (two units of article 779) before the fiscal document is built and
    // stored.
    QVERIFY(c.sale.addLine(SaleLine::article(c.articulo("779"), counterfixture::units(2))));
    if (cbteTipo != 0)
        QCOMPARE(fiscalDocument::para(c.t.dm.DB, c.sale, fiscal)->cbteTipo, cbteTipo);
    const StoredDocument doc = GuardarDocumento(c.t.dm.DB, c.sale, testdb::kOperador);
    // TRIM drops any padding, so the stored letter can be compared as text.
    QCOMPARE(testdb::scalar(c.t.dm.DB, "SELECT TRIM(LETRA) FROM DOCUMENTOS WHERE IDF = :f",
                            {{":f", doc.idf}})
                 .toString(),
             stored);
    // The day's report lists it under that letter, and its letter selection finds it.
    reports::SalesRequest day;
    day.date = QDate::currentDate();
    const auto listing = reports::SalesReport(c.t.dm.DB).load(day, nullptr);
    QVERIFY(listing && listing->summary);
    // The day's summary has one letter group, named with the stored letter.
    QCOMPARE(listing->summary->byLetter.size(), 1);
    QCOMPARE(listing->summary->byLetter.first().name, stored);
    QCOMPARE(reports::formatValue(listing->lines.rows.first().at(reports::ColLetra)), stored);
    reports::SalesRequest byLetter = day;
    byLetter.selection = reports::SalesSelection::Letter;
    byLetter.text = stored;
    // Selecting the day's sales by that letter finds the one document.
    QCOMPARE(reports::SalesReport(c.t.dm.DB).load(byLetter, nullptr)->lineCount, 1);
}

QTEST_MAIN(TestNewDocument)
#include "test_new_document.moc"
