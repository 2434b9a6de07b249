#include "CashClosing.h"
#include "Checkout.h"
#include "CounterFixture.h"
#include "DbError.h"
#include "DocumentKinds.h"
#include "SalesReport.h"
#include "StockRecount.h"
#include "StockRecountOffer.h"
#include "TFcierre.h"
#include "TestTables.h"
#include "WindowDriver.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using testdb::kOperador;
using testdb::run;
using testdb::scalar;

namespace {

const QLocale kSpanish(QLocale::Spanish, QLocale::Argentina);

// A sale closed at the counter: its lines, the letter chosen, paid in cash.
StoredDocument closeSale(CounterFixture &c, const QString &letter, const Money &cash,
                         int *drawerOpened = nullptr)
{
    c.sale.setDocument(letter, OpenSale::kInitialCustomerId, OpenSale::kInitialCustomer);
    Checkout checkout(c.t.dm.DB, c.sale, kOperador, c.options,
                      {{},
                       [drawerOpened] {
                           if (drawerOpened)
                               ++*drawerOpened;
                       },
                       {},
                       {},
                       {}});
    return checkout.cobrar({{{pagos::kEfectivo, cash, {}, 0}}, false});
}

// "efectivo|vuelto|esperado" of the register's next closing.
QString closingFigures(const QSqlDatabase &db)
{
    const CierreCaja c = cierre::pendiente(db, QStringLiteral("CAJA1"));
    return QStringList{c.efectivo.toString(QLocale::c()), c.vuelto.toString(QLocale::c()),
                       c.esperado().toString(QLocale::c())}
        .join(u'|');
}

// A database left at the version in which every kind took its lines out of the stock, with an
// article of 100 bought and such documents; the program then upgrades it when it opens it.
// Returns its path.
QString databaseOfTheOldRule()
{
    const QString path = TestDatabase::freshFile();
    Tdm dm(QStringLiteral("old rule"));
    dm.open(TestDatabase::settingsFor(path));
    testdb::addArticle(dm.DB, {10, "779", "LECHE ENTERA", 10.00, 21, 1, 100, 15});
    testdb::addArticle(dm.DB, {11, "123", "PAN", 12.50, 10.5, 1, 50, 4});
    const QDateTime when(QDate(2026, 12, 1), QTime(10, 0));
    const QList<std::pair<QString, QString>> sold{
        {"C", "2"}, {"NC", "3"}, {"P", "5"}, {"ND", "1"}, {"R", "4"}};
    int number = 1;
    for (const auto &[letter, quantity] : sold)
        testdb::storeDocument(
            dm.DB, {letter, number++, when, 1, 1, "10.00", {{10, {}, quantity, "10.00"}}});
    // A sale of bread and a manual line: nothing of theirs changes.
    testdb::storeDocument(
        dm.DB,
        {"C", number++, when, 1, 1, "55.00", {{11, {}, "4", "12.50"}, {0, "VARIOS", "1", "5.00"}}});
    // This program stored them: each with its sale token.
    run(dm.DB, "UPDATE DOCUMENTOS SET TOKEN_VENTA = 'venta-' || IDF");
    // The old program's credit note carries no token and never touched the stock: left alone.
    testdb::storeDocument(dm.DB, {"NC", number++, when, 1, 1, "20.00", {{10, {}, "2", "10.00"}}});
    run(dm.DB, "DROP TABLE RECUENTO_STOCK");
    run(dm.DB, "DELETE FROM VERSION_ESQUEMA WHERE VERSION > 6");
    return path;
}

// Answers the stock correction's question with the button named, keeping its rows as
// "code|article|now|after".
void answerCorrection(const QString &button, QStringList *rows)
{
    QTimer::singleShot(10, [=] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg || dlg->objectName() != QStringLiteral("FcorreccionStock")) {
            answerCorrection(button, rows);
            return;
        }
        const auto *table = dlg->findChild<QTableWidget *>(QStringLiteral("diferencias"));
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columnCount(); ++c)
                cells << table->item(r, c)->text();
            rows->append(cells.join(u'|'));
        }
        dlg->findChild<QPushButton *>(button)->click();
    });
}

QString stock(const QSqlDatabase &db, int article)
{
    return scalar(db, "SELECT CAST(STOCK AS VARCHAR(24)) FROM ARTICULOS WHERE ID = :id",
                  {{":id", article}})
        .toString();
}

} // namespace

// What each kind of document does to the stock, the payments, the till's closing and the day's
// summary, through the real store, closing and report.
class TestDocumentKinds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eachKindsEffect_data();
    void eachKindsEffect();
    void creditNoteGivesTheMoneyBack();
    void stockCorrectedOnlyWhenConfirmed_data();
    void stockCorrectedOnlyWhenConfirmed();
};

void TestDocumentKinds::initTestCase()
{
    QLocale::setDefault(kSpanish);
}

void TestDocumentKinds::eachKindsEffect_data()
{
    // Each line sells one LECHE ENTERA at 10,00 (100 bought); the customer hands over the total
    // and 5,00 more.
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("payment"); // method:amount|change as stored
    QTest::addColumn<QString>("closing"); // efectivo|vuelto|esperado of the till's closing
    QTest::addColumn<QString>("takings"); // the day's summary
    QTest::addColumn<int>("drawer");      // times the cash drawer opened
    QTest::newRow("ticket") << "C" << 2 << "98.000"
                            << "1:25.00|5.00"
                            << "25.00|5.00|20.00"
                            << "20.00" << 1;
    QTest::newRow("invoice A") << "A" << 2 << "98.000"
                               << "1:25.00|5.00"
                               << "25.00|5.00|20.00"
                               << "20.00" << 1;
    QTest::newRow("invoice B") << "B" << 2 << "98.000"
                               << "1:25.00|5.00"
                               << "25.00|5.00|20.00"
                               << "20.00" << 1;
    QTest::newRow("credit note") << "NC" << 2 << "102.000"
                                 << "1:25.00|5.00"
                                 << "-25.00|-5.00|-20.00"
                                 << "-20.00" << 1;
    QTest::newRow("debit note") << "ND" << 2 << "100.000"
                                << "1:25.00|5.00"
                                << "25.00|5.00|20.00"
                                << "20.00" << 1;
    QTest::newRow("quotation") << "P" << 2 << "100.000"
                               << "|0.00"
                               << "0.00|0.00|0.00"
                               << "0.00" << 0;
    QTest::newRow("delivery note") << "R" << 2 << "98.000"
                                   << "|0.00"
                                   << "0.00|0.00|0.00"
                                   << "0.00" << 0;
    // Stored in several blocks, the stock last.
    QTest::newRow("credit note of 45 lines") << "NC" << 45 << "145.000"
                                             << "1:455.00|5.00"
                                             << "-455.00|-5.00|-450.00"
                                             << "-450.00" << 1;
}

void TestDocumentKinds::eachKindsEffect()
{
    QFETCH(QString, letter);
    QFETCH(int, lines);
    QFETCH(QString, stock);
    QFETCH(QString, payment);
    QFETCH(QString, closing);
    QFETCH(QString, takings);
    QFETCH(int, drawer);
    counterfixture::Counter c;
    const QSqlDatabase &db = c.t.dm.DB;
    for (int i = 0; i < lines; ++i)
        QVERIFY(c.sale.addLine(SaleLine::article(c.articulo("779"), counterfixture::units(1))));
    const Money total = c.sale.total();
    int opened = 0;
    const StoredDocument doc = closeSale(c, letter, total + m("5.00"), &opened);

    // Stored as every document is: positive amounts, its lines, its letter.
    QCOMPARE(scalar(db, "SELECT TRIM(LETRA) || '|' || TOTAL FROM DOCUMENTOS WHERE IDF = :f",
                    {{":f", doc.idf}})
                 .toString(),
             letter + "|" + total.toString(QLocale::c()));
    QCOMPARE(scalar(db,
                    "SELECT COALESCE((SELECT LIST(ID_MEDIO || ':' || IMPORTE) FROM PAGOS WHERE IDF "
                    "= :f), '') "
                    "|| '|' || VUELTO FROM DOCUMENTOS WHERE IDF = :f2",
                    {{":f", doc.idf}, {":f2", doc.idf}})
                 .toString(),
             payment);
    QCOMPARE(::stock(db, c.articulo("779").id), stock);
    QCOMPARE(opened, drawer);
    QCOMPARE(closingFigures(db), closing);

    reports::SalesRequest request;
    request.date = QDate::currentDate();
    const auto listing = reports::SalesReport(db).load(request, nullptr);
    QVERIFY(listing && listing->summary);
    QCOMPARE(listing->summary->documentsTotal.toString(QLocale::c()), takings);
    // The line listing adds up the takings too, each line with its document's kind.
    QCOMPARE(listing->total.toString(QLocale::c()), takings);
    QCOMPARE(listing->lines.rows.size(), lines);
    QCOMPARE(reports::formatValue(listing->lines.rows.first().at(reports::ColLetra)), letter);
}

// A ticket and a credit note of the same amount: the drawer holds the float again and a correct
// count shows no difference, through the closing window.
void TestDocumentKinds::creditNoteGivesTheMoneyBack()
{
    counterfixture::Counter c;
    const QSqlDatabase &db = c.t.dm.DB;
    QVERIFY(c.sale.addLine(SaleLine::manual("TELEVISOR", m("899.99"), 1)));
    closeSale(c, "C", m("1000.00"));
    QVERIFY(c.sale.addLine(SaleLine::manual("TELEVISOR", m("899.99"), 1)));
    closeSale(c, "NC", m("899.99"));

    TFcierre dlg(db, c.options, kOperador);
    windowdriver::showOnScreen(&dlg);
    QCOMPARE(dlg.findChild<QLabel *>("LComprobantes")->text(), QString("2, del Nº 1 al Nº 2"));
    QCOMPARE(dlg.findChild<QLabel *>("LEfectivo")->text(), QString("100,01"));
    QCOMPARE(dlg.findChild<QLabel *>("LVuelto")->text(), QString("100,01"));
    dlg.findChild<QLineEdit *>("EFondo")->selectAll();
    QTest::keyClicks(dlg.findChild<QLineEdit *>("EFondo"), "500");
    QCOMPARE(dlg.findChild<QLabel *>("LEsperado")->text(), QString("500,00"));
    QTest::keyClicks(dlg.findChild<QLineEdit *>("EContado"), "500,00");
    QCOMPARE(dlg.findChild<QLabel *>("LDiferencia")->text(), QString("0,00"));
    windowdriver::shoot(&dlg, "cierre-tras-nota-de-credito");
}

void TestDocumentKinds::stockCorrectedOnlyWhenConfirmed_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("milk"); // LECHE ENTERA's stock afterwards
    // Under the old rule all 15 went out: 2 sold, 3 given back, 5 quoted, 1 debited, 4 delivered.
    // Each kind its own way, 2 - 3 + 4 = 3 went out.
    QTest::newRow("Si") << "BtnSi"
                        << "97.000";
    QTest::newRow("No") << "BtnNo"
                        << "85.000";
}

void TestDocumentKinds::stockCorrectedOnlyWhenConfirmed()
{
    QFETCH(QString, button);
    QFETCH(QString, milk);
    {
        TestDatabase fresh;
        QVERIFY(!recuento::pendiente(fresh.dm.DB));
    }
    const QString path = databaseOfTheOldRule();
    Tdm dm(QStringLiteral("upgraded"));
    dm.open(TestDatabase::settingsFor(path));
    // Stored after the upgrade, under the new rule: not the correction's.
    testdb::storeDocument(
        dm.DB, {"NC", 8, QDateTime::currentDateTime(), 1, 1, "10.00", {{10, {}, "3", "10.00"}}});

    QVERIFY(recuento::pendiente(dm.DB));
    const QList<recuento::Diferencia> found = recuento::diferencias(dm.DB);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().idArticulo, 10);
    QCOMPARE(found.first().ahora.toString(QLocale::c()), QString("85.000"));
    QCOMPARE(found.first().despues.toString(QLocale::c()), QString("97.000"));
    QCOMPARE(stock(dm.DB, 10), QString("85.000")); // showing them changed nothing

    QStringList shown;
    QString told;
    answerCorrection(button, &shown);
    windowdriver::answerNextBox("OK", &told);
    QWidget counter;
    ofrecerCorreccionDeStock(dm.DB, &counter);
    QCOMPARE(shown, QStringList{"779|LECHE ENTERA|85|97"});
    QCOMPARE(stock(dm.DB, 10), milk);
    QCOMPARE(stock(dm.DB, 11), QString("46.000"));
    QCOMPARE(told, button == "BtnSi" ? QString("Se corrigió el stock de 1 artículo.") : QString());

    // Offered once: not again, and nothing more to apply.
    QVERIFY(!recuento::pendiente(dm.DB));
    QVERIFY(recuento::diferencias(dm.DB).isEmpty());
    QVERIFY_THROWS_EXCEPTION(DbError, recuento::aplicar(dm.DB));
    QCOMPARE(stock(dm.DB, 10), milk);
}

QTEST_MAIN(TestDocumentKinds)
#include "test_document_kinds.moc"
