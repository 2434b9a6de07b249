/*
 * Checks the customer records against a fresh TestDatabase in each case. CustomerRecords is built
 * on the test connection, buscar loads the rows that match a text into its model, and the model's
 * insert, setValue, save and remove act on its current row. Each test first seeds rows with the
 * testdb helpers or raw SQL. It then reads the table back with count or rows, so both what the
 * model reports and what the database holds are checked.
 */
#include "CustomerRecords.h"
#include "RecordsFixture.h"
#include "TestDatabase.h"

#include <QtTest>

using recordsfixture::count;
using recordsfixture::goTo;
using testdb::addCustomer;
using testdb::run;

// The customers' rows: what a customer needs, which are never deleted, and the search.
class TestCustomers : public QObject
{
    Q_OBJECT

private slots:
    void customerNeedsSurname();
    void customersNotDeleted_data();
    void customersNotDeleted();
    void customerSearch_data();
    void customerSearch();
    void creditLimitTyped_data();
    void creditLimitTyped();
};

void TestCustomers::customerNeedsSurname()
{
    TestDatabase t;
    CustomerRecords c(t.dm.DB);
    QVERIFY(c.buscar({}));
    QVERIFY(c.model().insert());
    c.model().setValue("NOMBRES", "JUAN");
    c.model().setValue("APELLIDOS", "   ");
    // Spaces alone count as no surname. The refused save leaves the model in Insert, so once the
    // surname is set, saving again stores the same new row.
    QVERIFY(!c.model().save());
    QCOMPARE(c.model().lastError(), QString("Ingrese el apellido del cliente"));
    QCOMPARE(c.model().state(), RecordModel::State::Insert);
    c.model().setValue("APELLIDOS", "GÓMEZ");
    QVERIFY2(c.model().save(), qPrintable(c.model().lastError()));
    // Identifier 1 belongs to the seeded CONSUMIDOR FINAL row, so a generated identifier comes
    // above it.
    QVERIFY(c.model().value("ID").toInt() > 1);
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM CLIENTES WHERE APELLIDOS = 'GÓMEZ'"), 1);
}

void TestCustomers::customersNotDeleted_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("problem");
    QTest::newRow("customer 1") << 1
                                << "El cliente 1 es el de todas las ventas sin cliente elegido: "
                                   "no se puede eliminar.";
    QTest::newRow("with documents")
        << 7 << "El cliente tiene comprobantes guardados: no se puede eliminar.";
    QTest::newRow("without documents") << 8 << "";
}

void TestCustomers::customersNotDeleted()
{
    QFETCH(int, id);
    QFETCH(QString, problem);
    TestDatabase t;
    addCustomer(t.dm.DB, {7, "CON VENTAS"});
    addCustomer(t.dm.DB, {8, "SIN VENTAS"});
    // This document is what makes customer 7 undeletable. Customer 8 has no document, so it can be
    // removed.
    run(t.dm.DB,
        "INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, ID_CLIENTE, LETRA, TOTAL, ID_OPERADOR) "
        "VALUES (0, 0, CURRENT_DATE, 7, 'A', 10, 1)");
    CustomerRecords c(t.dm.DB);
    QVERIFY(c.buscar({}));
    goTo(c.model(), "ID", id);
    // remove returns true only in the row whose problem text is empty. The row count afterwards
    // shows the customer gone in that case alone, and still present when refused.
    QCOMPARE(c.model().remove(), problem.isEmpty());
    QCOMPARE(c.model().lastError(), problem);
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM CLIENTES WHERE ID = :id", {{":id", id}}),
             problem.isEmpty() ? 0 : 1);
}

void TestCustomers::customerSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found"); // surnames, in the window's order
    // The text is matched regardless of case and accents, so "pére" finds both PÉREZ rows.
    QTest::newRow("surname, other case") << "pére" << QStringList{"PÉREZ", "PÉREZ GARCÍA"};
    QTest::newRow("first name") << "maría" << QStringList{"LÓPEZ"};
    // A customer is also found by the start of its document number: 20123 matches 20123456.
    QTest::newRow("document number") << "20123" << QStringList{"PÉREZ GARCÍA"};
    QTest::newRow("nothing") << "zzz" << QStringList{};
    // A text of blanks lists every customer, including the seeded CONSUMIDOR FINAL, ordered by
    // surname.
    QTest::newRow("empty: all") << " "
                                << QStringList{"CONSUMIDOR FINAL", "LÓPEZ", "PÉREZ",
                                               "PÉREZ GARCÍA"};
    // The quote is searched for as plain text, so buscar still succeeds and finds nothing.
    QTest::newRow("quote is only text") << "O'" << QStringList{};
}

void TestCustomers::customerSearch()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    TestDatabase t;
    addCustomer(t.dm.DB, {0, "PÉREZ", "JOSÉ", "111"});
    addCustomer(t.dm.DB, {0, "PÉREZ GARCÍA", "ANA", "20123456"});
    addCustomer(t.dm.DB, {0, "LÓPEZ", "MARÍA", "333"});
    CustomerRecords c(t.dm.DB);
    QVERIFY(c.buscar(text));
    QStringList surnames;
    for (int r = 0; r < c.model().rowCount(); ++r)
        surnames << c.model().data(c.model().index(r, c.model().column("APELLIDOS"))).toString();
    QCOMPARE(surnames, found);
    // After a search the first row is current, or none (-1) when nothing matched.
    QCOMPARE(c.model().current(), found.isEmpty() ? -1 : 0);
}

void TestCustomers::creditLimitTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("refused");
    // An empty entry stores NULL. A typed zero stores 0.00 instead.
    QTest::newRow("empty: no limit") << ""
                                     << "NULL" << false;
    // A comma is read as the decimal separator, and blanks around the number are dropped.
    QTest::newRow("shop's comma") << "50000,50"
                                  << "50000.50" << false;
    QTest::newRow("point") << " 1500.25 "
                           << "1500.25" << false;
    QTest::newRow("zero: nothing on account") << "0"
                                              << "0.00" << false;
    // Every refused entry leaves the stored 750 untouched, which reads back as 750.00.
    QTest::newRow("not a number") << "mucho"
                                  << "750.00" << true;
    QTest::newRow("below zero") << "-100"
                                << "750.00" << true;
    QTest::newRow("third decimal") << "10,005"
                                   << "750.00" << true;
}

void TestCustomers::creditLimitTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, refused);
    TestDatabase t;
    addCustomer(t.dm.DB, {2, "PÉREZ"});
    // Starting from a limit of 750 lets a refused entry be told apart from one that was stored.
    run(t.dm.DB, "UPDATE CLIENTES SET LIMITE_CREDITO = 750 WHERE ID = 2");
    CustomerRecords c(t.dm.DB);
    QVERIFY(c.buscar({}));
    goTo(c.model(), "ID", 2);
    c.model().setValue("LIMITE_CREDITO", typed);
    QCOMPARE(c.model().save(), !refused);
    QCOMPARE(c.model().lastError().startsWith("Escriba el límite de crédito"), refused);
    // COALESCE turns NULL into the text NULL, so the empty entry can be compared as a string like
    // the others.
    QCOMPARE(testdb::rows(t.dm.DB, "SELECT COALESCE(CAST(LIMITE_CREDITO AS VARCHAR(24)), 'NULL') "
                                   "FROM CLIENTES WHERE ID = 2"),
             QStringList{stored});
}

QTEST_GUILESS_MAIN(TestCustomers)
#include "test_customers.moc"
