/*
 * Tests that tax numbers, electronic invoicing settings and fiscal rows are checked and stored
 * together with sales, through both the sale path and the windows. Helpers in the anonymous
 * namespace seed the shop row and customer 2, and build a FiscalCounter whose Checkout reads its
 * FiscalSettings through a lambda, so a test can replace the settings after construction. Most
 * tests sell through FiscalCounter::sell and read the refusal text it returns; the others drive
 * TFempre, CustomersWindow, TFnueva, TFpendientes and TFfactura with the windowdriver helpers.
 * Each test then checks the DOCUMENTS, COMPROBANTES_FISCALES and pending-list results, or the
 * settings file, against what it was shown.
 */
#include "Checkout.h"
#include "CounterFixture.h"
#include "CustomersWindow.h"
#include "DbError.h"
#include "FiscalBoxes.h"
#include "FiscalSettings.h"
#include "PendingDocuments.h"
#include "TFasociada.h"
#include "TFempre.h"
#include "TFfactura.h"
#include "TFnueva.h"
#include "TFpendientes.h"
#include "TextFile.h"
#include "WindowDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using counterfixture::articulo;
using counterfixture::units;
using testdb::rows;
using testdb::run;
using testdb::scalar;
using windowdriver::answerNextBox;
using windowdriver::child;
using windowdriver::click;
using windowdriver::navigatorOf;
using windowdriver::typeInto;

namespace {

// A CUIT whose check digit is right, and one whose is not.
const QString kCuit = QStringLiteral("20123456786");
// Carries dashes, so the rows that use it show the refusal comes from the check digit rather than
// the separators; the "shop, right" row types dashes and expects the bare kCuit stored.
const QString kWrongCuit = QStringLiteral("20-12345678-5");

// The shop with its CUIT and condition, and customer 2, ZAPATA, of the given fiscal data (NULL
// where a value is null).
void fiscalShop(const QSqlDatabase &db,
                const QString &condition = QStringLiteral("Responsable Inscripto"))
{
    // No WHERE clause, so every EMPRESA row takes this CUIT and condition.
    run(db, "UPDATE EMPRESA SET CUIT = :c, CONDICION_IVA = :i", {{":c", kCuit}, {":i", condition}});
}

// Always inserts ID 2, and each test calls it at most once; integer columns get kNull when they
// are to be null, the number column QVariant().
void customer(const QSqlDatabase &db, const QVariant &docTipo, const QVariant &docNro,
              const QVariant &condicion)
{
    run(db,
        "INSERT INTO CLIENTES (ID, APELLIDOS, DOC_TIPO, DOC_NRO, CONDICION_IVA) VALUES (2, "
        "'ZAPATA', :t, :n, :c)",
        {{":t", docTipo}, {":n", docNro}, {":c", condicion}});
}

// An invalid-but-typed Int variant, so the bound parameter is a null of integer type rather than
// an untyped one.
const QVariant kNull = QVariant(QMetaType(QMetaType::Int));

// A register whose electronic invoicing is on (point of sale 7) or off.
struct FiscalCounter : counterfixture::Counter
{
    // Returned by value from the lambda on every request, so assigning c.fiscal after construction
    // (as the limit test does) changes what the next sale sees.
    FiscalSettings fiscal;
    // Built from the base Counter's t, sale and options, which exist already because base members
    // are constructed before this one.
    Checkout checkout{t.dm.DB, sale, testdb::kOperador, options, {}};

    explicit FiscalCounter(bool activa = true)
    {
        fiscal.activa = activa;
        fiscal.puntoDeVenta = 7;
        checkout.setFiscal([this] { return fiscal; });
    }

    // A sale of one milk of that letter to that customer (no letter: the document as chosen),
    // paid in cash; the refusal's text, or empty when stored.
    QString sell(const QString &letter, int customerId = 1)
    {
        // With an empty letter the sale keeps the document it already has, which is how a note
        // chosen in TFnueva, with its associated invoice, gets sold.
        if (!letter.isEmpty())
            sale.setDocument(letter, customerId, QString());
        // A distinct text so a caller expecting an empty result still fails if the article line is
        // not accepted.
        if (!sale.addLine(SaleLine::article(articulo("779"), units(1))))
            return QStringLiteral("line refused");
        // Only DbError is turned into text; the caller gets its fullText, and any other exception
        // leaves the test.
        try {
            // One cash payment covering the sale's whole total.
            checkout.cobrar(Cobro{{{pagos::kEfectivo, sale.total(), {}, 0}}, false});
        } catch (const DbError &e) {
            return e.fullText();
        }
        return {};
    }
};

// The table name is pasted into the SQL, so it is only ever given literal table names.
int count(const QSqlDatabase &db, const char *table)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
}

} // namespace

// Qt Test runs each private slot as a test; a slot with a _data twin runs once per row that twin
// adds.
class TestFiscalData : public QObject
{
    Q_OBJECT

private slots:
    void windowsRefuseAWrongNumber_data();
    void windowsRefuseAWrongNumber();
    void letterARefusedBeforeStoring_data();
    void letterARefusedBeforeStoring();
    void unidentifiedFinalConsumerAboveTheLimit_data();
    void unidentifiedFinalConsumerAboveTheLimit();
    void fiscalRowGoesWithTheDocument_data();
    void fiscalRowGoesWithTheDocument();
    void failedFiscalRowStoresNothing();
    void noteNamesTheInvoiceItCorrects_data();
    void noteNamesTheInvoiceItCorrects();
    void settingsAsTheFileHoldsThem_data();
    void settingsAsTheFileHoldsThem();
    void invoicingWindowKeepsItsSettings();
};

// One row per typed number: shop rows drive TFempre's ECUIT, the others customer 2's EDOC_NRO with
// the given document kind, and a non-empty refusal means the save must be stopped.
void TestFiscalData::windowsRefuseAWrongNumber_data()
{
    QTest::addColumn<bool>("shop");
    QTest::addColumn<int>("docTipo");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // part of the message; empty: stored
    QTest::addColumn<QString>("stored");
    // In refusal rows "stored" is empty and unused; the column must instead stay null.
    QTest::newRow("shop, wrong check digit") << true << 0 << kWrongCuit << "CUIT"
                                             << "";
    // Typed with dashes, stored as the bare eleven digits kCuit.
    QTest::newRow("shop, right") << true << 0 << "20-12345678-6"
                                 << "" << kCuit;
    QTest::newRow("customer's CUIT, wrong check digit") << false << 80 << kWrongCuit << "CUIT"
                                                        << "";
    QTest::newRow("customer's CUIL, wrong check digit") << false << 86 << kWrongCuit << "CUIL"
                                                        << "";
    QTest::newRow("customer's CUIT, ten digits") << false << 80 << "2012345678"
                                                 << "11 dígitos"
                                                 << "";
    QTest::newRow("customer's DNI, six digits") << false << 96 << "123456"
                                                << "7 u 8 dígitos"
                                                << "";
    // Dots are dropped: "12.345.678" is stored as "12345678".
    QTest::newRow("customer's DNI with dots") << false << 96 << "12.345.678"
                                              << ""
                                              << "12345678";
    QTest::newRow("customer's CUIT, right") << false << 80 << "20 12345678 6"
                                            << "" << kCuit;
    // A docTipo of -1 selects index 0 of the kind choice, which the refusal text expects to mean
    // no kind at all.
    QTest::newRow("number without a kind") << false << -1 << "12345678"
                                           << "tipo de documento"
                                           << "";
}

void TestFiscalData::windowsRefuseAWrongNumber()
{
    QFETCH(bool, shop);
    QFETCH(int, docTipo);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, stored);
    TestDatabase t;
    // Both owners live to the end of the test, and w points into whichever was built, so the
    // window outlives every use of w.
    std::unique_ptr<TFempre> shopWindow;
    std::unique_ptr<CustomersWindow> customers;
    RecordWindow *w = nullptr;
    QString column;
    if (shop) {
        shopWindow = std::make_unique<TFempre>(t.dm.DB);
        w = shopWindow.get();
        column = "SELECT CUIT FROM EMPRESA";
    } else {
        // Customer 2 starts with a null number, so a refused save can be recognised by the column
        // still being null.
        customer(t.dm.DB, kNull, QVariant(), kNull);
        customers = std::make_unique<CustomersWindow>(t.dm.DB);
        w = &customers->w;
        column = "SELECT DOC_NRO FROM CLIENTES WHERE ID = 2";
    }
    w->show();
    RecordNavigator *n = navigatorOf(w);
    if (!shop) {
        // The customer window is moved to its last record and put in edit mode before anything is
        // typed; the shop window is saved as it opens.
        n->model().last();
        click(n, RecordNavigator::Edit);
        auto *kind = w->findChild<CodeChoice *>("CDOC_TIPO");
        QVERIFY(kind);
        // findData maps the kind code to its index in the choice.
        kind->setCurrentIndex(docTipo < 0 ? 0 : kind->findData(docTipo));
        w->findChild<CodeChoice *>("CCONDICION_IVA")->setValue(1);
    }
    typeInto(w->findChild<QLineEdit *>(shop ? "ECUIT" : "EDOC_NRO"), typed);
    // Only one data row takes the screenshot.
    if (!shop && QTest::currentDataTag() == QByteArray("customer's CUIT, right"))
        windowdriver::shoot(w, "clientes-datos-fiscales");
    QString shown;
    // Armed before the click, since the message box is modal and would otherwise hold the save;
    // shown receives its text and stays empty when no box appears.
    answerNextBox("OK", &shown);
    click(n, RecordNavigator::Save);
    // Accepted: no message and the stored text equals "stored". Refused: the message holds the
    // expected part, the navigator is still editing, and nothing reached the column.
    if (refusal.isEmpty()) {
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
        QCOMPARE(scalar(t.dm.DB, column).toString(), stored);
    } else {
        QVERIFY2(shown.contains(refusal), qPrintable(shown));
        QVERIFY(n->model().editing());
        QVERIFY(scalar(t.dm.DB, column).isNull());
    }
}

// Each row builds a customer that an invoice A cannot be made for, and names the part of the
// refusal expected.
void TestFiscalData::letterARefusedBeforeStoring_data()
{
    QTest::addColumn<int>("customerId");
    QTest::addColumn<QVariant>("docTipo");
    QTest::addColumn<QVariant>("docNro");
    QTest::addColumn<QVariant>("condicion");
    QTest::addColumn<QString>("refusal");
    // Customer 1 is taken as the final consumer; the three variants are ignored because only
    // customer 2 is inserted.
    QTest::newRow("final consumer")
        << 1 << QVariant() << QVariant() << QVariant() << "este cliente es Consumidor Final";
    QTest::newRow("exempt customer with a CUIT")
        << 2 << QVariant(80) << QVariant(kCuit) << QVariant(4) << "IVA Sujeto Exento";
    QTest::newRow("registered customer without CUIT")
        << 2 << QVariant(kNull) << QVariant() << QVariant(1) << "requiere el CUIT del cliente";
    QTest::newRow("registered customer with a DNI")
        << 2 << QVariant(96) << QVariant("12345678") << QVariant(1)
        << "requiere el CUIT del cliente";
    // A number whose check digit is wrong is refused at sale time too, not only in the windows.
    QTest::newRow("registered customer, CUIT stored wrong")
        << 2 << QVariant(80) << QVariant("20123456785") << QVariant(1) << "dígito verificador";
    QTest::newRow("condition not given") << 2 << QVariant(80) << QVariant(kCuit) << QVariant(kNull)
                                         << "requiere la condición frente al IVA";
}

// A refused letter A must leave both tables empty and the sale still holding its one line, so the
// cashier can change the customer and charge again.
void TestFiscalData::letterARefusedBeforeStoring()
{
    QFETCH(int, customerId);
    QFETCH(QVariant, docTipo);
    QFETCH(QVariant, docNro);
    QFETCH(QVariant, condicion);
    QFETCH(QString, refusal);
    FiscalCounter c;
    fiscalShop(c.t.dm.DB);
    if (customerId == 2)
        customer(c.t.dm.DB, docTipo, docNro, condicion);
    const QString told = c.sell("A", customerId);
    QVERIFY2(told.contains(refusal), qPrintable(told));
    // Every refusal in these rows starts with this same sentence.
    QVERIFY2(told.startsWith("La venta no se guardó; sigue abierta."), qPrintable(told));
    QCOMPARE(count(c.t.dm.DB, "DOCUMENTOS"), 0);
    QCOMPARE(count(c.t.dm.DB, "COMPROBANTES_FISCALES"), 0);
    QCOMPARE(c.sale.rowCount(), 1);
}

// A final consumer without identification is refused above the amount the shop set (the
// authority's, which changes): the cashier is told to ask for the customer's document.
void TestFiscalData::unidentifiedFinalConsumerAboveTheLimit_data()
{
    // Text exactly as the file holds it; both a comma and a point are accepted as the decimal
    // sign.
    QTest::addColumn<QString>("limit"); // as written in the settings file
    QTest::addColumn<int>("customerId");
    QTest::addColumn<bool>("refused");
    // The row tag calls 10,00 the limit itself, i.e. the sale's total: with a limit of 5,00 the
    // 10,00 sale is above it and refused, while at 10,00 it is equal and accepted.
    QTest::newRow("above, with the shop's comma") << "5,00" << 1 << true;
    QTest::newRow("above, with a point") << "5.00" << 1 << true;
    QTest::newRow("the limit itself") << "10,00" << 1 << false;
    // Customer 2 has a CUIT, so the same sale above the limit is accepted.
    QTest::newRow("above, an identified customer") << "5,00" << 2 << false;
    // An empty value and text that is not an amount both read as no limit.
    QTest::newRow("no limit") << "" << 1 << false;
    QTest::newRow("not an amount: no limit") << "mucho" << 1 << false;
}

void TestFiscalData::unidentifiedFinalConsumerAboveTheLimit()
{
    QFETCH(QString, limit);
    QFETCH(int, customerId);
    QFETCH(bool, refused);
    FiscalCounter c;
    fiscalShop(c.t.dm.DB);
    // Customer 2 is identified (kind 80 with kCuit and condition 1), for the row that must pass.
    customer(c.t.dm.DB, 80, kCuit, 1);
    const QString path = TestDatabase::scratchFolder() + "/limite.ini";
    // Rewritten in every row, so each row reads only its own limit.
    fixtures::writeText(path, ("[FacturaElectronica]\nActiva=1\nPuntoDeVenta=7\n"
                               "LimiteConsumidorFinal="
                               + limit + "\n")
                                  .toUtf8());
    IniFile ini(path);
    QVERIFY(ini.load());
    // Replaces the whole settings, taking on also Activa and PuntoDeVenta from the file.
    c.fiscal = FiscalSettings::read(ini);
    const QString told = c.sell("B", customerId);
    if (!refused) {
        QVERIFY2(told.isEmpty(), qPrintable(told));
        QCOMPARE(count(c.t.dm.DB, "COMPROBANTES_FISCALES"), 1);
        return;
    }
    // The limit appears with a comma even when the file used a point, so the message shows the
    // value as read, not the text.
    QVERIFY2(told.contains("consumidor final sin identificar supera el límite de 5,00"),
             qPrintable(told));
    QVERIFY2(told.contains("pida el documento del cliente"), qPrintable(told));
    QCOMPARE(count(c.t.dm.DB, "DOCUMENTOS"), 0);
    QCOMPARE(c.sale.rowCount(), 1);
    // Saved again by the window, the limit is read back as it was.
    QVERIFY(c.fiscal.write(ini));
    QCOMPARE(FiscalSettings::read(ini).limiteConsumidorFinal, c.fiscal.limiteConsumidorFinal);
}

void TestFiscalData::fiscalRowGoesWithTheDocument_data()
{
    QTest::addColumn<QString>("shop");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("customerId");
    QTest::addColumn<bool>("activa");
    // PTO_VTA|CBTE_TIPO|CBTE_NRO|ESTADO|DOC_TIPO|DOC_NRO|CONDICION_IVA|CAJA|ASOC_IDF; empty: no row
    QTest::addColumn<QString>("row");
    // Rows differ by shop condition, letter, customer and whether invoicing is on; a row string is
    // what the query below yields, or empty when no fiscal row may exist.
    const QString ri = "Responsable Inscripto";
    QTest::newRow("invoice B to the final consumer")
        << ri << "B" << 1 << true << "7|6|NULL|P|99|0|5|CAJA-FISCAL|NULL";
    // Under Responsable Inscripto a ticket C gives the same row as a B; under Monotributo (309)
    // the C gives a different CBTE_TIPO.
    QTest::newRow("ticket: a B in ticket form")
        << ri << "C" << 1 << true << "7|6|NULL|P|99|0|5|CAJA-FISCAL|NULL";
    // The customer's kind, number and condition are copied into the fiscal row; customer 1 always
    // shows 99, 0 and 5.
    QTest::newRow("invoice A to a registered customer")
        << ri << "A" << 2 << true << "7|1|NULL|P|80|" + kCuit + "|1|CAJA-FISCAL|NULL";
    QTest::newRow("B to a customer with a CUIT")
        << ri << "B" << 2 << true << "7|6|NULL|P|80|" + kCuit + "|1|CAJA-FISCAL|NULL";
    QTest::newRow("monotributo's ticket: a C")
        << "Monotributo"
        << "C" << 1 << true << "7|11|NULL|P|99|0|5|CAJA-FISCAL|NULL";
    QTest::newRow("debit note, invoicing off") << ri << "ND" << 1 << false << "";
    // Quotations and delivery notes get no fiscal row even with invoicing on.
    QTest::newRow("quotation") << ri << "P" << 1 << true << "";
    QTest::newRow("delivery note") << ri << "R" << 1 << true << "";
    QTest::newRow("invoicing off") << ri << "B" << 1 << false << "";
    // With invoicing off a letter A sale is stored even though the shop has no CUIT; the letter A
    // checks do not stop it.
    QTest::newRow("invoicing off, shop without fiscal data") << ""
                                                             << "A" << 2 << false << "";
}

void TestFiscalData::fiscalRowGoesWithTheDocument()
{
    QFETCH(QString, shop);
    QFETCH(QString, letter);
    QFETCH(int, customerId);
    QFETCH(bool, activa);
    QFETCH(QString, row);
    FiscalCounter c(activa);
    // Cleared first, so an empty shop column leaves the shop with no CUIT at all.
    testdb::run(c.t.dm.DB, "UPDATE EMPRESA SET CUIT = NULL");
    if (!shop.isEmpty())
        fiscalShop(c.t.dm.DB, shop);
    customer(c.t.dm.DB, 80, kCuit, 1);
    // The register name lands in the row's CAJA column and selects the pending list below.
    c.options.setCaja("CAJA-FISCAL");
    const QString told = c.sell(letter, customerId);
    QVERIFY2(told.isEmpty(), qPrintable(told));
    QCOMPARE(count(c.t.dm.DB, "DOCUMENTOS"), 1);
    // COALESCE turns null numbers into the text NULL and TRIM removes CHAR padding, so each row
    // compares as one joined string; the join keeps only rows tied to a stored document.
    QCOMPARE(
        rows(c.t.dm.DB,
             "SELECT f.PTO_VTA, f.CBTE_TIPO, COALESCE(CAST(f.CBTE_NRO AS VARCHAR(11)), 'NULL'), "
             "TRIM(f.ESTADO), f.DOC_TIPO, f.DOC_NRO, f.CONDICION_IVA, f.CAJA, "
             "COALESCE(CAST(f.ASOC_IDF AS VARCHAR(11)), 'NULL') FROM COMPROBANTES_FISCALES f "
             "JOIN DOCUMENTOS d ON d.IDF = f.IDF"),
        row.isEmpty() ? QStringList() : QStringList{row});
    // The register's pending list names it until the authority approves it.
    QCOMPARE(pendingDocuments::count(c.t.dm.DB, "CAJA-FISCAL"), row.isEmpty() ? 0 : 1);
    // A register with no documents counts none.
    QCOMPARE(pendingDocuments::count(c.t.dm.DB, "OTRA"), 0);
    if (!row.isEmpty()) {
        const QList<PendingDocument> pending = pendingDocuments::list(c.t.dm.DB);
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().letra, letter);
        // One unit of article 779 sums to 1000 units of Money.
        QCOMPARE(pending.first().total, Money::fromUnits(1000));
        TFpendientes w(c.t.dm.DB);
        windowdriver::showOnScreen(&w);
        auto *lista = child<QTableWidget>(&w, "lista");
        QCOMPARE(lista->rowCount(), 1);
        // Column 4 holds the register and column 5 the state text.
        QCOMPARE(lista->item(0, 4)->text(), QString("CAJA-FISCAL"));
        QCOMPARE(lista->item(0, 5)->text(), QString("Sin enviar"));
        // Two clicks, sending all and then sending the selected row, so two requests are expected,
        // each listing only this document's idf.
        QSignalSpy asked(&w, &TFpendientes::reenvioPedido);
        child<QPushButton>(&w, "Btn_todos")->click();
        lista->selectRow(0);
        child<QPushButton>(&w, "Btn_enviar")->click();
        QCOMPARE(asked.size(), 2);
        for (const QList<QVariant> &signal : std::as_const(asked))
            QCOMPARE(signal.first().value<QList<int>>(), QList<int>{pending.first().idf});
        if (letter == "A")
            windowdriver::shoot(&w, "comprobantes-pendientes");
        // Marking the row approved, with a number and CAE, takes it off the pending list, which
        // counts only rows still waiting.
        run(c.t.dm.DB,
            "UPDATE COMPROBANTES_FISCALES SET ESTADO = 'A', CBTE_NRO = 1, CAE = '76123456789012'");
        QCOMPARE(pendingDocuments::count(c.t.dm.DB), 0);
    }
}

// The row fails (here a rule the test adds to the table): the document, its lines and its stock
// stay unstored with it, and the sale stays open.
void TestFiscalData::failedFiscalRowStoresNothing()
{
    // Point of sale 7 breaks the added rule PTO_VTA < 5, so the fiscal insert fails inside the
    // same store as the document.
    FiscalCounter c;
    fiscalShop(c.t.dm.DB);
    run(c.t.dm.DB,
        "ALTER TABLE COMPROBANTES_FISCALES ADD CONSTRAINT CHK_PRUEBA CHECK (PTO_VTA < 5)");
    const QString told = c.sell("B");
    QVERIFY2(told.startsWith("La venta no se guardó; sigue abierta."), qPrintable(told));
    QCOMPARE(count(c.t.dm.DB, "DOCUMENTOS"), 0);
    QCOMPARE(count(c.t.dm.DB, "DETALLE_DOC"), 0);
    // Stock is still the fixture's 100.000; a stored sale would have taken one unit off.
    QCOMPARE(
        scalar(c.t.dm.DB, "SELECT CAST(STOCK AS VARCHAR(20)) FROM ARTICULOS WHERE CODIGO = '779'")
            .toString(),
        QString("100.000"));
    QCOMPARE(c.sale.rowCount(), 1);
}

// "number:X" types the number of the seeded document X, or X itself when no document has that
// name; "last" uses the window's own button.
void TestFiscalData::noteNamesTheInvoiceItCorrects_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("invoice"); // "first", "second"; empty: none taken
    QTest::addColumn<QString>("told");
    QTest::newRow("by number") << "number:first"
                               << "first"
                               << "";
    QTest::newRow("the customer's last") << "last"
                                         << "second"
                                         << "";
    QTest::newRow("a quotation's number") << "number:quotation"
                                          << ""
                                          << "no es una factura";
    QTest::newRow("another customer's invoice") << "number:other"
                                                << ""
                                                << "es de otro cliente";
    QTest::newRow("a number that is none") << "number:999"
                                           << ""
                                           << "No hay ningún comprobante Nº 999";
}

// Seeds four documents, then opens TFnueva for a credit note to customer 2 and checks which
// invoice, if any, the note is tied to.
void TestFiscalData::noteNamesTheInvoiceItCorrects()
{
    QFETCH(QString, how);
    QFETCH(QString, invoice);
    QFETCH(QString, told);
    FiscalCounter c;
    fiscalShop(c.t.dm.DB);
    customer(c.t.dm.DB, 80, kCuit, 1);
    QMap<QString, int> numbers, idfs;
    // Sold in this order, so "other" is the newest invoice but belongs to customer 1; "last" must
    // still pick "second", customer 2's newest.
    for (const auto &[name, letter, customerId] : {std::tuple{"first", "A", 2},
                                                   {"quotation", "P", 2},
                                                   {"second", "B", 2},
                                                   {"other", "B", 1}}) {
        QCOMPARE(c.sell(letter, customerId), QString());
        // MAX(IDF) read right after each sale is that sale's document.
        idfs[name] = scalar(c.t.dm.DB, "SELECT MAX(IDF) FROM DOCUMENTOS").toInt();
        numbers[name] = scalar(c.t.dm.DB, "SELECT NUMERO FROM DOCUMENTOS WHERE IDF = :i",
                               {{":i", idfs[name]}})
                            .toInt();
    }

    TFnueva dlg(c.t.dm.DB, c.sale);
    // Electronic invoicing forced on, so choosing a note asks for the invoice it corrects.
    dlg.setElectronica([] { return true; });
    // The test wires the dialog's signals into the sale itself, so the choice reaches OpenSale as
    // the counter would pass it.
    connect(&dlg, &TFnueva::documentoElegido, &c.sale,
            [&c](const QString &letra, const Cliente &cl) {
                c.sale.setDocument(letra, cl.id, cl.apellidos);
            });
    connect(&dlg, &TFnueva::facturaAsociadaElegida, &c.sale, &OpenSale::setFacturaAsociada);
    QSignalSpy chosen(&dlg, &TFnueva::documentoElegido);
    windowdriver::showOnScreen(&dlg);
    child<QComboBox>(&dlg, "apellidocli")->lineEdit()->setText("ZAPATA");
    QString shown;
    // chooseDocument opens TFasociada modally and blocks; this zero-delay timer runs inside that
    // dialog's event loop and answers it.
    QTimer::singleShot(0, [&] {
        auto *ask = qobject_cast<TFasociada *>(QApplication::activeModalWidget());
        QVERIFY(ask);
        if (how == "last") {
            child<QPushButton>(ask, "Btn_ultima")->click();
            child<QPushButton>(ask, "Btn_aceptar")->click();
            return;
        }
        const QString which = how.section(':', 1);
        typeInto(child<QLineEdit>(ask, "Enumero"),
                 numbers.contains(which) ? QString::number(numbers[which]) : which);
        answerNextBox("OK", &shown);
        child<QPushButton>(ask, "Btn_aceptar")->click();
        // After a refusal the dialog stays open; cancelling it lets chooseDocument return without
        // choosing.
        if (ask->isVisible())
            child<QPushButton>(ask, "Btn_cancelar")->click();
    });
    dlg.chooseDocument("NC");
    if (invoice.isEmpty()) {
        QVERIFY2(shown.contains(told), qPrintable(shown));
        QCOMPARE(chosen.size(), 0);
        QCOMPARE(c.sale.facturaAsociada(), 0);
        return;
    }
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(c.sale.letter(), QString("NC"));
    QCOMPARE(c.sale.facturaAsociada(), idfs[invoice]);
    // An empty letter keeps NC and the associated invoice set by the dialog.
    QCOMPARE(c.sell(QString()), QString());
    QCOMPARE(rows(c.t.dm.DB, "SELECT CBTE_TIPO, ASOC_IDF FROM COMPROBANTES_FISCALES WHERE IDF = "
                             "(SELECT MAX(IDF) FROM DOCUMENTOS)"),
             QStringList{QStringLiteral("3|%1").arg(idfs[invoice])});
    // A note on its own names no invoice: refused until one is chosen.
    QVERIFY(c.sell("NC", 2).contains("debe nombrar la factura que corrige"));
}

void TestFiscalData::settingsAsTheFileHoldsThem_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("activa");
    QTest::addColumn<QString>("wsaa");
    QTest::addColumn<QString>("wsfe");
    QTest::addColumn<int>("puntoDeVenta");
    // Expected addresses come from FiscalSettings itself, so the rows hold whatever defaults it
    // defines.
    const QString homoWsaa = FiscalSettings::defaultWsaa(FiscalSettings::Homologacion);
    const QString homoWsfe = FiscalSettings::defaultWsfe(FiscalSettings::Homologacion);
    const QString prodWsaa = FiscalSettings::defaultWsaa(FiscalSettings::Produccion);
    const QString prodWsfe = FiscalSettings::defaultWsfe(FiscalSettings::Produccion);
    QTest::newRow("no section: off, homologation") << "" << false << homoWsaa << homoWsfe << 1;
    QTest::newRow("production without addresses")
        << "Activa=1\nEntorno=1\nPuntoDeVenta=12" << true << prodWsaa << prodWsfe << 12;
    // Addresses given in the file are kept even when the environment is production.
    QTest::newRow("addresses of the shop's own")
        << "Entorno=1\nUrlWsaa=https://127.0.0.1:9443/wsaa\nUrlWsfe=https://127.0.0.1:9443/wsfe"
        << false << "https://127.0.0.1:9443/wsaa"
        << "https://127.0.0.1:9443/wsfe" << 1;
    // Out-of-range values fall back: not active, homologation addresses, point of sale 1, and
    // error() still empty.
    QTest::newRow("values out of range")
        << "Activa=2\nEntorno=7\nPuntoDeVenta=100000" << false << homoWsaa << homoWsfe << 1;
}

void TestFiscalData::settingsAsTheFileHoldsThem()
{
    QFETCH(QString, section);
    QFETCH(bool, activa);
    QFETCH(QString, wsaa);
    QFETCH(QString, wsfe);
    QFETCH(int, puntoDeVenta);
    const QString path = TestDatabase::scratchFolder() + "/leida.ini";
    // A [Config] section comes first, so read must find its own section rather than the first one.
    fixtures::writeText(
        path, ("[Config]\nCaja=1\n"
               + (section.isEmpty() ? QString() : "[FacturaElectronica]\n" + section + "\n"))
                  .toUtf8());
    IniFile ini(path);
    QVERIFY(ini.load());
    const FiscalSettings s = FiscalSettings::read(ini);
    QCOMPARE(s.activa, activa);
    QCOMPARE(s.urlWsaa, wsaa);
    QCOMPARE(s.urlWsfe, wsfe);
    QCOMPARE(s.puntoDeVenta, puntoDeVenta);
    QVERIFY2(s.error().isEmpty(), qPrintable(s.error()));
}

void TestFiscalData::invoicingWindowKeepsItsSettings()
{
    TestDatabase t;
    IniFile ini(TestDatabase::scratchFolder() + "/factura.ini");
    // Removed so a refused save can be proven by the file still not existing; loading a missing
    // file is expected to succeed.
    QFile::remove(ini.path());
    QVERIFY(ini.load());
    // Removed so the label can only show the certificate made below.
    QFile::remove(FiscalSettings::certificateFile());
    // A certificate in the data folder, as the authority would give one.
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // Requires openssl on the PATH; the subject carries the CUIT the certificate label must show.
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "730",
                              "-keyout", TestDatabase::scratchFolder() + "/prueba.key", "-out",
                              FiscalSettings::certificateFile(), "-subj",
                              "/C=AR/O=MI COMERCIO/CN=tarvo/serialNumber=CUIT 20123456786"});
    QVERIFY(openssl.waitForFinished());
    QCOMPARE(openssl.exitCode(), 0);
    TFfactura w(ini);
    windowdriver::showOnScreen(&w);
    auto *activa = child<QCheckBox>(&w, "ChkActiva");
    auto *entorno = child<QComboBox>(&w, "CmbEntorno");
    auto *wsaa = child<QLineEdit>(&w, "EUrlWsaa");
    auto *wsfe = child<QLineEdit>(&w, "EUrlWsfe");
    auto *certificado = child<QLabel>(&w, "LCertificado");
    auto *guardar = child<QPushButton>(&w, "Btn_guardar");
    // A fresh file opens with invoicing off and the homologation addresses.
    QVERIFY(!activa->isChecked());
    QCOMPARE(wsaa->text(), FiscalSettings::defaultWsaa(FiscalSettings::Homologacion));
    QCOMPARE(wsfe->text(), FiscalSettings::defaultWsfe(FiscalSettings::Homologacion));
    // Either way of printing the subject is accepted.
    QVERIFY2(certificado->text().contains("serialNumber=CUIT 20123456786")
                 || certificado->text().contains("CUIT 20123456786"),
             qPrintable(certificado->text()));
    QVERIFY(certificado->text().contains("Válido desde el"));

    // Production's addresses follow the environment; an address of the shop's own stays.
    entorno->setCurrentIndex(FiscalSettings::Produccion);
    QCOMPARE(wsaa->text(), FiscalSettings::defaultWsaa(FiscalSettings::Produccion));
    QCOMPARE(wsfe->text(), FiscalSettings::defaultWsfe(FiscalSettings::Produccion));
    // An address typed by hand is kept when the environment changes back, unlike a default
    // address, which follows it.
    typeInto(wsfe, "https://127.0.0.1:8443/wsfev1/service.asmx");
    entorno->setCurrentIndex(FiscalSettings::Homologacion);
    QCOMPARE(wsfe->text(), QString("https://127.0.0.1:8443/wsfev1/service.asmx"));
    activa->setChecked(true);
    child<QSpinBox>(&w, "EPuntoDeVenta")->setValue(3);

    // The window only asks for the test through pruebaPedida; the result is shown by whoever calls
    // mostrarResultado, here the test.
    QSignalSpy test(&w, &TFfactura::pruebaPedida);
    child<QPushButton>(&w, "Btn_probar")->click();
    QCOMPARE(test.size(), 1);
    w.mostrarResultado("El servicio de facturación responde.");
    QCOMPARE(child<QLabel>(&w, "LResultado")->text(),
             QString("El servicio de facturación responde."));
    windowdriver::shoot(&w, "factura-electronica");

    // An address in clear is refused; nothing is written.
    typeInto(wsaa, "http://wsaahomo.afip.gov.ar/ws/services/LoginCms");
    QString shown;
    answerNextBox("OK", &shown);
    guardar->click();
    QVERIFY2(shown.contains("https"), qPrintable(shown));
    // A plain-http address is refused before anything is written, so the file removed earlier is
    // still absent.
    QVERIFY(!QFile::exists(ini.path()));

    typeInto(wsaa, FiscalSettings::defaultWsaa(FiscalSettings::Homologacion));
    QSignalSpy saved(&w, &TFfactura::guardada);
    answerNextBox("OK", &shown);
    guardar->click();
    QCOMPARE(saved.size(), 1);
    IniFile again(ini.path());
    QVERIFY(again.load());
    // Fields not set here must read back as a default-constructed FiscalSettings holds them,
    // homologation environment included.
    FiscalSettings expected;
    expected.activa = true;
    expected.urlWsfe = "https://127.0.0.1:8443/wsfev1/service.asmx";
    expected.puntoDeVenta = 3;
    QCOMPARE(FiscalSettings::read(again), expected);
    QFile text(ini.path());
    QVERIFY(text.open(QIODevice::ReadOnly));
    const QByteArray written = text.readAll();
    QVERIFY(written.contains("[FacturaElectronica]"));
    // No PEM block text is copied into the settings file.
    QVERIFY(!written.contains("BEGIN"));
}

// Creates the QApplication the widget tests need and runs every slot.
QTEST_MAIN(TestFiscalData)
#include "test_fiscal_data.moc"
