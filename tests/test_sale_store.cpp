/*
 * Tests storing a sale with GuardarDocumento and Checkout against a test database. Header, lines,
 * stock and article marks go in together or not at all, and document numbers form one sequence
 * across letters. A repeated store is found rather than written twice, Payment splits a total
 * across cash, card and other methods, and Checkout empties the sale before printing and keeps it
 * when the store fails. Triggers and exceptions created inside a test make the database refuse a
 * chosen insert or update, so the test can check that nothing was left behind. Register threads
 * each open their own connection and store sales at the same time through a server, to check that
 * they don't wait on each other in a circle and that counts and stock add up.
 */
#include "Checkout.h"
#include "CounterFixture.h"
#include "DbError.h"
#include "OpenSale.h"
#include "Payment.h"
#include "SaleStore.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

using counterfixture::addArticles;
using counterfixture::articulo;
using counterfixture::Counter;
using counterfixture::units;
using testdb::addCustomer;
using testdb::kOperador;
using testdb::rows;
using testdb::run;
using testdb::scalar;

namespace {

// One register storing sales on its own connection, in its own thread. With reversed it rings
// up the same articles in the opposite order.
class Register : public QThread
{
public:
    // The settings are moved in; each thread opens its own connection from them in run().
    Register(DatabaseSettings settings, int sales, bool reversed)
        : m_settings(std::move(settings))
        , m_sales(sales)
        , m_reversed(reversed)
    {
    }
    // Stays empty unless a DbError was caught; the main thread reads it after wait(), because a
    // failure inside run() cannot fail the test by itself.
    QString error;
    // The longest single GuardarDocumento call in milliseconds; the test requires it to stay under
    // 5000, so a circular wait broken only by the server's timeout would show.
    qint64 slowestMs = 0;

protected:
    void run() override
    {
        // Only DbError is caught; its full text is kept in error so the main thread can report it.
        try {
            // The connection name is built from this object's address, so the two registers never
            // share a named connection.
            Tdm dm(QStringLiteral("register-%1").arg(quintptr(this)));
            dm.open(m_settings);
            OpenSale sale;
            const Articulo leche = articulo(dm.DB, "779");
            const Articulo pan = articulo(dm.DB, "123");
            // Each sale has three lines. One register puts leche (2 units) first and pan (1) last,
            // the other pan (1) first and leche (2) last, so their stock updates meet the two
            // articles in opposite orders. The manual line's price of 100 + i cents differs from
            // sale to sale.
            for (int i = 0; i < m_sales; ++i) {
                sale.addLine(
                    SaleLine::article(m_reversed ? pan : leche, units(m_reversed ? 1 : 2)));
                sale.addLine(SaleLine::manual("VARIOS", Money::fromUnits(100 + i), 1));
                sale.addLine(
                    SaleLine::article(m_reversed ? leche : pan, units(m_reversed ? 2 : 1)));
                QElapsedTimer store;
                store.start();
                // The result is not checked here; the main thread checks documents, lines and
                // stock once both threads have finished.
                GuardarDocumento(dm.DB, sale, kOperador);
                slowestMs = qMax(slowestMs, store.elapsed());
                // Clearing the sale keeps each stored sale at exactly three lines, as the main
                // test's per-document check expects.
                sale.clear();
            }
        } catch (const DbError &e) {
            error = e.fullText();
        }
    }

private:
    DatabaseSettings m_settings;
    int m_sales;
    bool m_reversed;
};

} // namespace

// Storing a sale: whole or not at all, numbered in one sequence, paid, and from two registers.
class TestSaleStore : public QObject
{
    Q_OBJECT

private slots:
    void storesTheSaleWhole();
    void numbersAreOneSequence();
    void emptySaleIsRefused();
    void failureInTheMiddleStoresNothing();
    void aLongSaleStoresWholeOrNothing();
    void documentsMarkTheirArticles_data();
    void documentsMarkTheirArticles();
    void aStoreMeetingAnotherRegistersChangeIsTriedAgain();

    void payment();
    void checkoutStoresEmptiesAndPrints();
    void checkoutKeepsTheSaleOnError();

    void twoRegistersThroughAServer();
};

void TestSaleStore::storesTheSaleWhole()
{
    Counter c;
    // The fixture's members are bound by position: test database, sale, settings, options and the
    // counter that rings up codes.
    auto &[t, sale, settings, options, counter] = c;
    const QSqlDatabase &db = t.dm.DB;
    addCustomer(db, {7, "GÓMEZ", "", "20123"});
    QVERIFY(counter.IngresarCodigo("779", units(3), 0).added);
    QVERIFY(counter.IngresarCodigo("123", units(1), 0).added);
    QVERIFY(sale.addLine(SaleLine::manual("FIAMBRES", Money::fromUnits(1555), 0)));
    QVERIFY(counter.Devolver(c.articulo("123"), 0).added);
    QVERIFY(sale.addLine(
        SaleLine::article(articulo(t.dm.DB, "779"), Quantity::fromUnits(1255)))); // weighed
    sale.setDocument("A", 7, "GÓMEZ");
    const Usuario operador{5, "VEN", "VENDEDOR"};
    const QDateTime when(QDate(2026, 12, 13), QTime(10, 30, 15));
    // A fixed date and time are passed so that FECHA and HORA can be compared exactly.
    const StoredDocument doc = GuardarDocumento(db, sale, operador, {}, when);
    QVERIFY(doc.idf > 0);
    QCOMPARE(doc.numero, doc.idf);

    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 1);
    QCOMPARE(scalar(db, "SELECT LETRA FROM DOCUMENTOS WHERE LETRA = 'A'").toString().trimmed(),
             QString("A"));
    QCOMPARE(scalar(db, "SELECT ID_CLIENTE FROM DOCUMENTOS").toInt(), 7);
    QCOMPARE(scalar(db, "SELECT ID_OPERADOR FROM DOCUMENTOS").toInt(), 5);
    QVERIFY(scalar(db, "SELECT COSTO_TOTAL FROM DOCUMENTOS").isNull());
    QCOMPARE(scalar(db, "SELECT FECHA FROM DOCUMENTOS").toDate(), QDate(2026, 12, 13));
    QCOMPARE(scalar(db, "SELECT HORA FROM DOCUMENTOS").toTime(), QTime(10, 30, 15));
    // 30.00 + 12.50 + 15.55 - 12.50 + 12.55 (1.255 kg at 10.00)
    QCOMPARE(scalar(db, "SELECT CAST(TOTAL AS VARCHAR(24)) FROM DOCUMENTOS").toString(),
             QString("58.10"));
    // The sale's own total in cents agrees with the stored 58.10.
    QCOMPARE(sale.total().units(), 5810);
    QCOMPARE(scalar(db, "SELECT CAST(SUM(SUBTOTAL) AS VARCHAR(24)) FROM DETALLE_DOC").toString(),
             QString("58.10"));
    QCOMPARE(
        scalar(db, "SELECT COUNT(*) FROM DETALLE_DOC WHERE IDFAC = " + QString::number(doc.idf))
            .toInt(),
        5);
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DETALLE_DOC WHERE OPERADOR = 5").toInt(), 5);
    // Lines in the order of entry, with their own descriptions.
    QCOMPARE(rows(db, "SELECT IDART, CAST(CANTIDAD AS VARCHAR(24)), DESCRIPCION, "
                      "CAST(IMPORTE_IVA AS VARCHAR(24)), IDRUB FROM DETALLE_DOC ORDER BY IDD"),
             (QStringList{"10|3.000|LECHE ENTERA|1.74|1", "11|1.000|PAN|1.19|1",
                          "0|1.000|FIAMBRES|2.70|0", "11|-1.000|PAN|1.19|1",
                          "10|1.255|LECHE ENTERA|1.74|1"}));
    // Stock follows the sale; a return gives back.
    QCOMPARE(scalar(db, "SELECT CAST(CANTIDAD_V AS VARCHAR(24)) FROM ARTICULOS WHERE ID = 10")
                 .toString(),
             QString("4.255"));
    // Article 11 was sold once and returned once, 1 - 1 = 0, while article 10 above is 3 + 1.255 =
    // 4.255.
    QCOMPARE(scalar(db, "SELECT CAST(CANTIDAD_V AS VARCHAR(24)) FROM ARTICULOS WHERE ID = 11")
                 .toString(),
             QString("0.000"));
}

void TestSaleStore::numbersAreOneSequence()
{
    TestDatabase t;
    addArticles(t.dm.DB);
    OpenSale sale;
    QList<int> numbers;
    // Letters C, A, ND and C draw from one sequence, so the numbers come out 1 to 4 whatever the
    // letter, and number 3 belongs to the ND.
    for (const char *letra : {"C", "A", "ND", "C"}) {
        sale.setDocument(letra, 1, OpenSale::kInitialCustomer);
        QVERIFY(sale.addLine(SaleLine::article(articulo(t.dm.DB, "779"), units(1))));
        numbers << GuardarDocumento(t.dm.DB, sale, kOperador).numero;
        sale.clear();
    }
    QCOMPARE(numbers, (QList<int>{1, 2, 3, 4}));
    QCOMPARE(scalar(t.dm.DB, "SELECT LETRA FROM DOCUMENTOS WHERE NUMERO = 3").toString().trimmed(),
             QString("ND"));
}

void TestSaleStore::emptySaleIsRefused()
{
    TestDatabase t;
    OpenSale sale;
    // An empty sale throws DbError, and no header is written.
    QVERIFY_THROWS_EXCEPTION(DbError, GuardarDocumento(t.dm.DB, sale, kOperador));
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 0);
}

void TestSaleStore::failureInTheMiddleStoresNothing()
{
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    addArticles(db);
    // The database refuses the line of one article, after the header and another line went in.
    run(db, "CREATE EXCEPTION LINEA_RECHAZADA 'linea rechazada'");
    // The trigger refuses only IDART 11, the second line, so the header and the first line were
    // already inserted. Had they survived, article 10's stock would read 1.000 instead of 0.000.
    run(db, "CREATE TRIGGER RECHAZO FOR DETALLE_DOC BEFORE INSERT AS BEGIN "
            "IF (NEW.IDART = 11) THEN EXCEPTION LINEA_RECHAZADA; END");
    OpenSale sale;
    QVERIFY(sale.addLine(SaleLine::article(articulo(t.dm.DB, "779"), units(1))));
    QVERIFY(sale.addLine(SaleLine::article(articulo(t.dm.DB, "123"), units(1))));
    try {
        GuardarDocumento(db, sale, kOperador);
        QFAIL("the sale should not have been stored");
    } catch (const DbError &e) {
        QVERIFY2(e.fullText().contains("linea rechazada"), qPrintable(e.fullText()));
    }
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 0);
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DETALLE_DOC").toInt(), 0);
    QCOMPARE(scalar(db, "SELECT CAST(CANTIDAD_V AS VARCHAR(24)) FROM ARTICULOS WHERE ID = 10")
                 .toString(),
             QString("0.000"));
    // The sale in memory is untouched by the failure, so the same object can be stored again
    // below.
    QCOMPARE(sale.rowCount(), 2);
    // Once the cause is gone, the same sale stores whole.
    run(db, "DROP TRIGGER RECHAZO");
    GuardarDocumento(db, sale, kOperador);
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DETALLE_DOC").toInt(), 2);
}

// A sale longer than one round trip's worth of lines and articles: every line in its order,
// every article's stock, and a refusal in the last part leaves nothing stored.
void TestSaleStore::aLongSaleStoresWholeOrNothing()
{
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    // 170 articles plus the first forty again gives 210 lines. The trigger refuses the stock
    // update of article 169, near the end of the sale.
    constexpr int kArticles = 170;
    OpenSale sale;
    QList<int> entered;
    for (int i = 1; i <= kArticles; ++i) {
        testdb::addArticle(db, {i, QString::number(1000 + i), QString("ART %1").arg(i),
                                1.0 + i / 100.0, 21, 1, 0, 0});
        QVERIFY(sale.addLine(
            SaleLine::article(articulo(t.dm.DB, QString::number(1000 + i)), units(1))));
        entered << i;
    }
    // Each of the first forty ends with 1 + 2 = 3 units sold; the rest end with 1.
    for (int i = 1; i <= 40; ++i) { // the first forty sold twice, as lines of their own
        QVERIFY(sale.addLine(
            SaleLine::article(articulo(t.dm.DB, QString::number(1000 + i)), units(2))));
        entered << i;
    }
    run(db, "CREATE EXCEPTION LINEA_RECHAZADA 'linea rechazada'");
    run(db, "CREATE TRIGGER RECHAZO FOR ARTICULOS BEFORE UPDATE AS BEGIN "
            "IF (NEW.ID = 169) THEN EXCEPTION LINEA_RECHAZADA; END");
    QVERIFY_THROWS_EXCEPTION(DbError, GuardarDocumento(db, sale, kOperador));
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 0);
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DETALLE_DOC").toInt(), 0);
    // A stock sum of zero proves that every update made before article 169 was rolled back.
    QCOMPARE(scalar(db, "SELECT SUM(CANTIDAD_V) FROM ARTICULOS").toInt(), 0);

    run(db, "DROP TRIGGER RECHAZO");
    const StoredDocument doc = GuardarDocumento(db, sale, kOperador);
    // The lines are read back inside a transaction, and the lambda's list is what inTransaction
    // returns; it must equal the order of entry, repeats included.
    QCOMPARE(sql::inTransaction(
                 db,
                 [&] {
                     QList<int> ids;
                     QSqlQuery q = sql::run(
                         db, "SELECT IDART FROM DETALLE_DOC WHERE IDFAC = :f ORDER BY IDD",
                         {{":f", doc.idf}});
                     while (q.next())
                         ids << q.value(0).toInt();
                     return ids;
                 }),
             entered);
    QCOMPARE(scalar(db, "SELECT CAST(TOTAL AS VARCHAR(24)) FROM DOCUMENTOS").toString(),
             scalar(db, "SELECT CAST(SUM(SUBTOTAL) AS VARCHAR(24)) FROM DETALLE_DOC").toString());
    // The stored total is turned into cents with rounding and compared with the sale's total in
    // memory.
    QCOMPARE(
        Money::fromUnits(qRound64(scalar(db, "SELECT TOTAL FROM DOCUMENTOS").toDouble() * 100)),
        sale.total());
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM ARTICULOS WHERE CANTIDAD_V = 3 AND ID <= 40").toInt(),
             40);
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM ARTICULOS WHERE CANTIDAD_V = 1 AND ID > 40").toInt(),
             kArticles - 40);
    // Stored again (an answer lost on the way), the long sale is found, not stored twice.
    QVERIFY(GuardarDocumento(db, sale, kOperador).yaGuardado);
    // The repeated store reported yaGuardado and added no lines: still 170 + 40.
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DETALLE_DOC").toInt(), kArticles + 40);
}

void TestSaleStore::documentsMarkTheirArticles_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("sold"); // CANTIDAD_V of each article in the document
    // A sale moves each article's stock by 1, a quotation (P) leaves it at 0 and a credit note
    // (NC) takes 1 back; the long rows run the same checks over 45 lines.
    QTest::newRow("sale") << "C" << 3 << "1.000";
    QTest::newRow("quotation") << "P" << 3 << "0.000";
    QTest::newRow("credit note") << "NC" << 3 << "-1.000";
    QTest::newRow("long sale") << "C" << 45 << "1.000";
    QTest::newRow("long quotation") << "P" << 45 << "0.000";
}

// Every article a stored document names is marked as such (and is never deleted after), whether
// or not the document's kind moves the stock, through every block of a long document; the
// articles it does not name stay unmarked.
void TestSaleStore::documentsMarkTheirArticles()
{
    QFETCH(QString, letter);
    QFETCH(int, lines);
    QFETCH(QString, sold);
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    OpenSale sale;
    // Two more articles than are sold are created, so the last check can show that articles the
    // document doesn't name stay unmarked.
    for (int i = 1; i <= lines + 2; ++i) {
        testdb::addArticle(
            db, {i, QString::number(1000 + i), QString("ART %1").arg(i), 1.5, 21, 1, 0, 0});
        if (i <= lines)
            QVERIFY(
                sale.addLine(SaleLine::article(articulo(db, QString::number(1000 + i)), units(1))));
    }
    QVERIFY(sale.setDocument(letter, 1, QString()));
    GuardarDocumento(db, sale, kOperador);
    const QString n = QString::number(lines);
    // Grouping by EN_DOCUMENTOS must give a single group, marked 1, holding all sold articles,
    // with the lowest and highest CANTIDAD_V both equal to sold.
    QCOMPARE(rows(db, "SELECT EN_DOCUMENTOS, COUNT(*), CAST(MIN(CANTIDAD_V) AS VARCHAR(24)), "
                      "CAST(MAX(CANTIDAD_V) AS VARCHAR(24)) FROM ARTICULOS WHERE ID <= "
                          + n + " GROUP BY 1"),
             QStringList{QStringLiteral("1|%1|%2|%2").arg(n, sold)});
    QCOMPARE(rows(db, "SELECT ID, EN_DOCUMENTOS FROM ARTICULOS WHERE ID > " + n + " ORDER BY ID"),
             (QStringList{QStringLiteral("%1|0").arg(lines + 1),
                          QStringLiteral("%1|0").arg(lines + 2)}));
}

// Another register holds an uncommitted change of a sold article: the store waits for it, meets
// the conflict once it commits, and is tried again whole, so both sales count.
void TestSaleStore::aStoreMeetingAnotherRegistersChangeIsTriedAgain()
{
    TestDatabase t;
    addArticles(t.dm.DB);
    // Another connection holds an uncommitted +5 on article 10's CANTIDAD_V. The store waits for
    // it, meets the conflict and is retried, so the stock ends at 5 + 2 = 7.
    const UncommittedChange other(t.path,
                                  "UPDATE ARTICULOS SET CANTIDAD_V = CANTIDAD_V + 5 WHERE ID = 10");
    // A snapshot of the retry counter, so the test can show that at least one retry happened
    // during this store.
    const qint64 retries = sql::retriesSoFar();
    OpenSale sale;
    QVERIFY(sale.addLine(SaleLine::article(articulo(t.dm.DB, "779"), units(2))));
    GuardarDocumento(t.dm.DB, sale, kOperador);
    QVERIFY(sql::retriesSoFar() > retries);
    QCOMPARE(scalar(t.dm.DB, "SELECT CAST(CANTIDAD_V AS VARCHAR(24)) FROM ARTICULOS WHERE ID = 10")
                 .toString(),
             QString("7.000"));
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 1);
}

void TestSaleStore::payment()
{
    // Amounts are given in cents: m(150050) is 1500.50.
    const auto m = [](qint64 c) { return Money::fromUnits(c); };
    Payment p;
    // Starting puts the whole total in cash, so there is no change.
    p.start(m(150050));
    QCOMPARE(p.efectivo(), m(150050));
    QVERIFY(p.cambio(m(150050)).isZero());
    p.setEfectivo(m(200000));
    QCOMPARE(p.cambio(m(150050)), m(49950));
    p.setEfectivo(m(100000));
    // Paying 1000.00 cash against 1500.50 gives a change of -500.50, the amount still owed.
    QCOMPARE(p.cambio(m(150050)), m(-50050));
    // Switching to card moves the whole total to the card and empties cash.
    p.setOpcion(Payment::Tarjeta, m(150050));
    QCOMPARE(p.tarjeta(), m(150050));
    QVERIFY(p.efectivo().isZero());
    QVERIFY(p.cambio(m(150050)).isZero());
    p.setOpcion(Payment::Contado, m(150050));
    QVERIFY(p.tarjeta().isZero());
    QCOMPARE(p.efectivo(), m(150050));
    p.setOpcion(Payment::ContadoYTarjeta, m(150050));
    // A card payment of 1000.00 leaves 500.50 in cash; then 600.00 in cash gives 99.50 change.
    p.setTarjeta(m(100000), m(150050));
    QCOMPARE(p.efectivo(), m(50050));
    QVERIFY(p.cambio(m(150050)).isZero());
    p.setEfectivo(m(60000));
    QCOMPARE(p.cambio(m(150050)), m(9950));
    // The rest left by a card payment keeps its cents, however large.
    p.start(m(12345678));
    p.setOpcion(Payment::ContadoYTarjeta, m(12345678));
    // 123456.78 - 122222.22 = 1234.56 left in cash, cents kept.
    p.setTarjeta(m(12222222), m(12345678));
    QCOMPARE(p.efectivo(), m(123456));

    // Other methods' payments: the box that takes the rest gives way, and comes back when one is
    // removed; the rows come out cash, card, then the list.
    p.start(m(10000));
    // A 30.00 payment by method 4 leaves 70.00 for cash.
    p.agregar({4, m(3000), "OP-1", 0}, m(10000));
    QCOMPARE(p.efectivo(), m(7000));
    p.setOpcion(Payment::Tarjeta, m(10000));
    QCOMPARE(p.tarjeta(), m(7000));
    p.agregar({3, m(2000), {}, 3}, m(10000));
    QCOMPARE(p.tarjeta(), m(5000));
    // With cash at zero, the card's remaining 50.00 comes first, then the two added payments in
    // the order they were added.
    QCOMPARE(p.lineas(2), (std::vector<PagoLinea>{
                              {2, m(5000), {}, 0}, {4, m(3000), "OP-1", 0}, {3, m(2000), {}, 3}}));
    // Index 0 is the 30.00 payment, so the card takes back its share: 100.00 - 20.00 = 80.00.
    p.quitar(0, m(10000));
    QCOMPARE(p.tarjeta(), m(8000));
    QVERIFY(p.cambio(m(10000)).isZero());
    // Only a method that gives change may take more than the total.
    const std::vector<MedioPago> medios{
        {1, "Efectivo", TipoMedio::Efectivo, true, true, false, true, 1},
        {4, "Transferencia", TipoMedio::Transferencia, false, false, false, true, 4}};
    // rechazo returns nothing when the payments are accepted. Cash of 200.00 against 100.00 passes
    // because cash gives change; a transfer of 100.01 is refused with a reason naming it.
    QVERIFY(!Payment::rechazo({{1, m(20000), {}, 0}, {4, m(10000), {}, 0}}, medios, m(10000)));
    QVERIFY(Payment::rechazo({{1, m(100), {}, 0}, {4, m(10001), {}, 0}}, medios, m(10000))
                ->startsWith("Transferencia no da vuelto"));
}

void TestSaleStore::checkoutStoresEmptiesAndPrints()
{
    Counter c;
    QList<QPair<int, QString>> printed;
    const Usuario operador = kOperador;
    bool emptiedFirst = false;
    // The first callback runs once the sale is stored and checks that the sale was already empty
    // and nothing printed yet; the third receives the id and letter of each document printed.
    Checkout checkout(c.t.dm.DB, c.sale, operador, c.options,
                      {[&] { emptiedFirst = c.sale.isEmpty() && printed.isEmpty(); },
                       {},
                       [&](int idf, const QString &letra) {
                           printed.append({idf, letra});
                       },
                       {},
                       {}});
    // Nothing stored yet, so there is nothing to print again.
    QVERIFY(!checkout.reimprimir());

    QVERIFY(c.sale.addLine(SaleLine::article(c.articulo("999"), units(1))));
    c.sale.setDocument("A", 1, "CONSUMIDOR FINAL");
    // Paid entirely by method 2 for 123456.78, with printing asked for.
    const StoredDocument doc = checkout.cobrar({{{2, Money::fromUnits(12345678), {}, 0}}, true});
    QVERIFY(emptiedFirst);
    QCOMPARE(printed, (QList<QPair<int, QString>>{{doc.idf, "A"}}));
    QCOMPARE(scalar(c.t.dm.DB, "SELECT CAST(TOTAL AS VARCHAR(24)) FROM DOCUMENTOS").toString(),
             QString("123456.78"));
    // The letter stays for the next sale; not printed when the cashier said so.
    QVERIFY(c.sale.addLine(SaleLine::article(c.articulo("779"), units(1))));
    // The print flag is false here, so printed keeps its single entry.
    checkout.cobrar({{{pagos::kEfectivo, Money::fromUnits(1000), {}, 0}}, false});
    QCOMPARE(printed.size(), 1);
    QCOMPARE(scalar(c.t.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS WHERE LETRA = 'A'").toInt(), 2);
    // Printing again gives the last one stored.
    QVERIFY(checkout.reimprimir());
    // Reprinting gives the second stored document, whose id is higher than the first's.
    QCOMPARE(printed.last().second, QString("A"));
    QVERIFY(printed.last().first > doc.idf);
}

void TestSaleStore::checkoutKeepsTheSaleOnError()
{
    Counter c;
    run(c.t.dm.DB, "CREATE EXCEPTION SIN_VENTAS 'sin ventas'");
    // The trigger refuses every header insert, so every store fails.
    run(c.t.dm.DB, "CREATE TRIGGER NO_DOCS FOR DOCUMENTOS BEFORE INSERT POSITION 10 AS BEGIN "
                   "EXCEPTION SIN_VENTAS; END");
    int printed = 0;
    Checkout checkout(c.t.dm.DB, c.sale, kOperador, c.options,
                      {{}, {}, [&](int, const QString &) { ++printed; }, {}, {}});
    QVERIFY(c.sale.addLine(SaleLine::article(c.articulo("779"), units(2))));
    // The failed store leaves the sale's line in place, prints nothing and leaves nothing to
    // reprint.
    QVERIFY_THROWS_EXCEPTION(DbError, checkout.cobrar({}));
    QCOMPARE(c.sale.rowCount(), 1);
    QCOMPARE(printed, 0);
    QVERIFY(!checkout.reimprimir());
}

void TestSaleStore::twoRegistersThroughAServer()
{
    // Without a reachable server the test is skipped.
    SKIP_WITHOUT_SERVER();
    const QString file = TestDatabase::freshFile();
    {
        // This setup connection lives only inside the block, so it is gone before the registers
        // start.
        Tdm dm(QStringLiteral("setup"));
        dm.open(TestDatabase::settingsFor(file));
        addArticles(dm.DB);
    }
    const DatabaseSettings remote = TestDatabase::settingsFor(file, true);
    constexpr int kSales = 40;
    // Both registers store 40 sales each, in opposite article orders.
    Register a(remote, kSales, false), b(remote, kSales, true);
    a.start();
    b.start();
    // Each thread gets up to 300 seconds; a timeout fails the test instead of hanging it.
    QVERIFY(a.wait(300000));
    QVERIFY(b.wait(300000));
    QVERIFY2(a.error.isEmpty(), qPrintable(a.error));
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    // Opposite orders must not wait for each other in a circle: Firebird would break that only
    // after its 10 s deadlock timeout.
    QVERIFY2(qMax(a.slowestMs, b.slowestMs) < 5000,
             qPrintable(QString("slowest store: %1 ms").arg(qMax(a.slowestMs, b.slowestMs))));

    Tdm dm(QStringLiteral("check"));
    dm.open(remote);
    const QSqlDatabase &db = dm.DB;
    // 80 documents, and 80 distinct numbers: neither register took a number the other used.
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 2 * kSales);
    QCOMPARE(scalar(db, "SELECT COUNT(DISTINCT NUMERO) FROM DOCUMENTOS").toInt(), 2 * kSales);
    // Every document has exactly its own three lines, and its total is their sum.
    QCOMPARE(
        scalar(db,
               "SELECT COUNT(*) FROM DOCUMENTOS d WHERE 3 <> (SELECT COUNT(*) FROM DETALLE_DOC l "
               "WHERE l.IDFAC = d.IDF) OR d.TOTAL <> (SELECT SUM(SUBTOTAL) FROM DETALLE_DOC l "
               "WHERE l.IDFAC = d.IDF)")
            .toInt(),
        0);
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DETALLE_DOC").toInt(), 3 * 2 * kSales);
    // Article 10 is sold 2 units in each of the 80 sales: 160.
    QCOMPARE(scalar(db, "SELECT CAST(CANTIDAD_V AS VARCHAR(24)) FROM ARTICULOS WHERE ID = 10")
                 .toString(),
             QString("160.000"));
    QCOMPARE(
        scalar(db, "SELECT CAST(STOCK AS VARCHAR(24)) FROM ARTICULOS WHERE ID = 11").toString(),
        QString("-30.000"));
}

QTEST_MAIN(TestSaleStore)
#include "test_sale_store.moc"
