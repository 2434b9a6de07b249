/*
 * Tests the quick add in three ways. Through the articles window, an unknown code typed in the
 * search box opens the dialog, and a stored article becomes the window's current row. Through
 * quickadd::agregar, each refused input is checked for its message and for the table staying
 * unchanged. For a stored article, every column is read back. Each test builds its own
 * TestDatabase, and the window test makes the window-to-dialog connections itself.
 */
#include "QuickAdd.h"
#include "RecordsFixture.h"
#include "Sql.h"
#include "TFART.h"
#include "TFagregarART.h"
#include "TestDatabase.h"
#include "WindowDriver.h"

#include <QLineEdit>
#include <QtTest>

using recordsfixture::count;
using testdb::addArticle;
using windowdriver::answerNextBox;
using windowdriver::child;
using windowdriver::shoot;

// The quick add: what it refuses, what it stores, and how the articles window opens it for a
// code it does not find.
class TestQuickAdd : public QObject
{
    Q_OBJECT

private slots:
    void notFoundAsksForQuickAdd();
    void quickAddRefuses_data();
    void quickAddRefuses();
    void quickAddStoresItsValues();
};

void TestQuickAdd::notFoundAsksForQuickAdd()
{
    TestDatabase t;
    addArticle(t.dm.DB, {0, "123"});
    TFART w(t.dm.DB);
    TFagregarART quick(t.dm.DB);
    // The window and dialog are wired here by the test: a code not found shows the dialog, and an
    // added article is handed to mostrarArticulo.
    connect(&w, &TFART::codigoNoEncontrado, &quick, &QDialog::show);
    connect(&quick, &TFagregarART::articuloAgregado, &w, &TFART::mostrarArticulo);
    w.show();
    w.activateWindow();
    // Key clicks reach the focused widget only once the window is active, so the focus check waits
    // for that first.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&w, "Ebusca"));
    QTest::keyClicks(child<QLineEdit>(&w, "Ebusca"), "999");
    QTest::keyClick(child<QLineEdit>(&w, "Ebusca"), Qt::Key_Return);
    QVERIFY(quick.isVisible());
    QVERIFY(child<QLineEdit>(&quick, "Ecod")->text().isEmpty());
    // The price as the shop writes it, whatever the machine's language.
    QCOMPARE(child<QLineEdit>(&quick, "importe")->placeholderText(), QString("0,00"));
    // The failed search for 999 leaves the window on the article stored above, whose ID is 1.
    QCOMPARE(w.records().value("ID").toInt(), 1);
    shoot(&quick, "quick-add");

    // The article added shows in the articles window at once, as its current row.
    QTest::keyClicks(child<QLineEdit>(&quick, "Ecod"), "999");
    QTest::keyClicks(child<QLineEdit>(&quick, "Edes"), "YERBA");
    QTest::keyClicks(child<QLineEdit>(&quick, "importe"), "1500,5");
    QString shown;
    // Set up before the Return below, since the message box it answers comes up while that key is
    // handled; its text lands in shown.
    answerNextBox("OK", &shown);
    QTest::keyClick(child<QLineEdit>(&quick, "importe"), Qt::Key_Return);
    QCOMPARE(shown, QString("Nuevo producto agregado correctamente!"));
    QCOMPARE(w.findChild<QLineEdit *>("EDESCRIPCION")->text(), QString("YERBA"));
    // The typed 1500,5 comes back with two decimals and a decimal comma.
    QCOMPARE(w.findChild<QLineEdit *>("EPRECIO_VTA")->text(), QString("1500,50"));
    // After a store the dialog stays open with every box cleared and focus back on Ecod, ready for
    // the next article.
    QVERIFY(quick.isVisible());
    for (const char *box : {"Ecod", "Edes", "importe"})
        QVERIFY2(child<QLineEdit>(&quick, box)->text().isEmpty(), box);
    QCOMPARE(quick.focusWidget(), child<QLineEdit>(&quick, "Ecod"));
}

// Each row gives the inputs and the exact refusal text. The test stores an article with code 123
// first, which the code taken row collides with.
void TestQuickAdd::quickAddRefuses_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("descripcion");
    QTest::addColumn<QString>("precio");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty code") << ""
                                << "YERBA"
                                << "10"
                                << "Ingrese el código del artículo.";
    // Three spaces count as no code at all.
    QTest::newRow("blank code") << "   "
                                << "YERBA"
                                << "10"
                                << "Ingrese el código del artículo.";
    // A description of a single space is refused like an empty one.
    QTest::newRow("empty description") << "55"
                                       << " "
                                       << "10"
                                       << "Ingrese la descripción del artículo.";
    QTest::newRow("code taken") << "123"
                                << "YERBA"
                                << "10"
                                << "Ya existe un artículo con el código «123».";
    // Sixteen characters, one over the limit the message names.
    QTest::newRow("code too long") << "1234567890123456"
                                   << "YERBA"
                                   << "10"
                                   << "El código «1234567890123456» tiene más de 15 caracteres.";
    // Sixty-one characters, one over the limit of 60.
    QTest::newRow("description too long") << "55" << QString(61, 'D') << "10"
                                          << "La descripción tiene más de 60 caracteres.";
    QTest::newRow("price not a number")
        << "55"
        << "YERBA"
        << "diez"
        << "El precio «diez» no es un número con dos decimales como máximo.";
    // More than two decimals is refused even when the value is a valid number.
    QTest::newRow("price three decimals")
        << "55"
        << "YERBA"
        << "1,005"
        << "El precio «1,005» no es un número con dos decimales como máximo.";
    QTest::newRow("price negative") << "55"
                                    << "YERBA"
                                    << "-1"
                                    << "El precio «-1» es negativo.";
    QTest::newRow("price empty") << "55"
                                 << "YERBA"
                                 << ""
                                 << "El precio está vacío.";
}

// Each case runs on a fresh database holding the one article 123, so a count still at 1 proves a
// refusal writes nothing.
void TestQuickAdd::quickAddRefuses()
{
    QFETCH(QString, codigo);
    QFETCH(QString, descripcion);
    QFETCH(QString, precio);
    QFETCH(QString, message);
    TestDatabase t;
    addArticle(t.dm.DB, {0, "123"});
    const quickadd::Result r = quickadd::agregar(t.dm.DB, codigo, descripcion, precio);
    QVERIFY(!r.stored);
    QCOMPARE(r.error, message);
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM ARTICULOS"), 1);
}

// Only code, description and price are given, so the remaining columns show what agregar fills in:
// COSTO 0, IVA 21, CANTIDAD_C 1, CANTIDAD_V 0, ID_RUBRO 1, COD_EXTRA "0".
void TestQuickAdd::quickAddStoresItsValues()
{
    TestDatabase t;
    const quickadd::Result r = quickadd::agregar(t.dm.DB, "7790001", "LECHE ENTERA", "1234567,89");
    QVERIFY2(r.stored, qPrintable(r.error));
    // PRECIO_VTA is cast to text so the stored price is compared digit for digit, with no
    // floating-point rounding.
    QSqlQuery q = sql::prepare(
        t.dm.DB, "SELECT CODIGO, DESCRIPCION, COSTO, CAST(PRECIO_VTA AS VARCHAR(20)), "
                 "PRECIO_VTA_2, IVA, CANTIDAD_C, CANTIDAD_V, ID_RUBRO, COD_EXTRA, ID "
                 "FROM ARTICULOS");
    sql::exec(q);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString().trimmed(), QString("7790001"));
    QCOMPARE(q.value(1).toString(), QString("LECHE ENTERA"));
    QCOMPARE(q.value(2).toDouble(), 0.0);
    // The typed 1234567,89 with a decimal comma is stored as exactly 1234567.89.
    QCOMPARE(q.value(3).toString(), QString("1234567.89"));
    QCOMPARE(q.value(4).toDouble(), 0.0);
    QCOMPARE(q.value(5).toDouble(), 21.0);
    QCOMPARE(q.value(6).toDouble(), 1.0);
    QCOMPARE(q.value(7).toDouble(), 0.0);
    QCOMPARE(q.value(8).toInt(), 1);
    QCOMPARE(q.value(9).toString(), QString("0"));
    // The id returned in the result is the ID of the row written.
    QCOMPARE(q.value(10).toInt(), r.id);
}

QTEST_MAIN(TestQuickAdd)
#include "test_quick_add.moc"
