/*
 * Tests the search by code of the articles and the paged loading of their rows, both on
 * ArticleRecords alone and through the TFART window's grid. Most tests fill a fresh Firebird test
 * database with 1200 numbered articles, so that one page of the model cannot hold them all. A
 * search, last() or the navigator's First button must then reach rows that were never loaded.
 * Scrolling the grid to either end loads one more page there, while the current row and the
 * visible rows stay put. Each test builds its own TestDatabase, so no state passes from one test
 * function to the next.
 */
#include "ArticleRecords.h"
#include "TFART.h"
#include "TestDatabase.h"
#include "WindowDriver.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using testdb::addArticle;
using windowdriver::child;
using windowdriver::click;
using windowdriver::navigatorOf;
using windowdriver::shoot;

namespace {

// More articles than a page of the window: codes C1 to C1200, identifiers 1 to 1200.
void addNumberedArticles(const QSqlDatabase &db)
{
    // The whole loop runs inside the database as a single EXECUTE BLOCK. ID 0 lets the database
    // assign IDs 1 to 1200 in order, so code Cn always belongs to ID n; the tests rely on this
    // when they expect C1190 to find ID 1190. Every price is 1, which is why searchWhileEditing
    // expects "1.00" when an edit was not stored.
    testdb::run(db, "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 1200) DO BEGIN "
                    "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, ID_RUBRO) "
                    "VALUES (0, 'C' || :i, 'X', 1, 1); "
                    "i = i + 1; END END");
}

// What is typed in the search box, and the ID of the article it finds (0: none).
struct Search
{
    // Used verbatim, blanks and letter case included.
    QString text;
    // When it is 0, buscar must fail and leave the current row where it was.
    int found;
};

} // namespace

// The search by code of the articles window, and the rows it loads around what it finds.
class TestArticleSearch : public QObject
{
    Q_OBJECT

private slots:
    // The tests run in the order declared. The *_data slots supply the rows for the test of the
    // same name.
    void searchReachesRowsNotLoadedYet();
    void searchIsExact_data();
    void searchIsExact();
    void searchWhileEditing_data();
    void searchWhileEditing();
    void gridLoadsTheRowsAboveAsItReachesTheTop();
    void gridLoadsTheRowsBelowAsItReachesTheBottom_data();
    void gridLoadsTheRowsBelowAsItReachesTheBottom();
};

void TestArticleSearch::searchReachesRowsNotLoadedYet()
{
    TestDatabase t;
    addNumberedArticles(t.dm.DB);
    ArticleRecords m(t.dm.DB);
    QVERIFY(m.refresh());
    // Fewer rows than articles are held, so each search below must fetch rows the model does not
    // have yet.
    QVERIFY(m.rowCount() < 1200);
    // The page around the article is loaded, not the rows up to it.
    const auto firstLoaded = [&] { return m.data(m.index(0, m.column("ID"))).toInt(); };
    // C1190 lies past the first page. A first loaded ID above 500 shows the model loaded a page
    // around the article rather than every row up to it.
    QVERIFY(m.buscar("C1190"));
    QCOMPARE(m.value("ID").toInt(), 1190);
    QVERIFY(firstLoaded() > 500);
    // Going back to C3 reloads the start of the table, so row 0 is ID 1 again.
    QVERIFY(m.buscar("C3"));
    QCOMPARE(m.value("ID").toInt(), 3);
    QCOMPARE(firstLoaded(), 1);
    // last() has to reach ID 1200 without holding all 1200 rows.
    QVERIFY(m.last());
    QCOMPARE(m.value("ID").toInt(), 1200);
    QVERIFY(firstLoaded() > 500);
    // No article has code C1201: buscar returns false and the current row stays on 1200.
    QVERIFY(!m.buscar("C1201"));
    QCOMPARE(m.value("ID").toInt(), 1200);
}

void TestArticleSearch::searchIsExact_data()
{
    QTest::addColumn<Search>("search");
    // "123" finds ID 1, while "12" and "123 " find nothing, so only the whole code as typed
    // matches.
    QTest::newRow("padded code") << Search{"123", 1};
    QTest::newRow("prefix") << Search{"12", 0};
    QTest::newRow("letters, same case") << Search{"AB-7x", 2};
    // The stored code is "AB-7x", so this spelling must not match: the comparison keeps letter
    // case.
    QTest::newRow("letters, other case") << Search{"ab-7X", 0};
    QTest::newRow("trailing blank") << Search{"123 ", 0};
    QTest::newRow("leading blank") << Search{" 123", 0};
    QTest::newRow("digits") << Search{"777", 3};
    // A code of 15 characters is found as typed.
    QTest::newRow("whole length of the column") << Search{"ABCDEFGHIJKLMNO", 4};
}

void TestArticleSearch::searchIsExact()
{
    QFETCH(Search, search);
    const auto [text, found] = search;
    TestDatabase t;
    for (const char *code : {"123", "AB-7x", "777", "ABCDEFGHIJKLMNO"}) // IDs 1 to 4
        addArticle(t.dm.DB, {0, code});
    ArticleRecords m(t.dm.DB);
    QVERIFY(m.refresh());
    // Making ID 4 current lets a failed search be seen leaving it in place. For example, "12"
    // makes buscar return false and ID stays 4.
    QVERIFY(m.last());
    QCOMPARE(m.buscar(text), found != 0);
    // A search that finds nothing is not an error.
    QVERIFY(m.lastError().isEmpty());
    QCOMPARE(m.value("ID").toInt(), found != 0 ? found : 4);
}

void TestArticleSearch::searchWhileEditing_data()
{
    QTest::addColumn<QString>("precio"); // typed into article 2 before the search
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("stored"); // article 2's price afterwards
    QTest::addColumn<QString>("error");
    // "12,5" is a valid price, so moving to C1190 first saves it; the database then holds 12.50.
    QTest::newRow("another article: the edit is saved first") << "12,5"
                                                              << "C1190" << true << 1190 << "12.50"
                                                              << "";
    // Three decimals fail the check on save, so the search does not move. Article 2 stays in edit
    // and the database keeps 1.00.
    QTest::newRow("another article, the edit refused: no move")
        << "12,505"
        << "C1190" << false << 2 << "1.00"
        << "Precio de venta: «12,505» no es un número con dos decimales como máximo.";
    // Searching for the article being edited stores nothing, so the invalid price causes no error
    // and the edit goes on.
    QTest::newRow("the edited article itself: still editing") << "12,505"
                                                              << "C2" << true << 2 << "1.00"
                                                              << "";
    // A code that finds nothing stores nothing either, even a valid price: the edit is saved only
    // when there is another article to move to.
    QTest::newRow("no such code: still editing") << "12,5"
                                                 << "C9999" << false << 2 << "1.00"
                                                 << "";
}

void TestArticleSearch::searchWhileEditing()
{
    QFETCH(QString, precio);
    QFETCH(QString, text);
    QFETCH(bool, found);
    QFETCH(int, current);
    QFETCH(QString, stored);
    QFETCH(QString, error);
    TestDatabase t;
    addNumberedArticles(t.dm.DB);
    ArticleRecords m(t.dm.DB);
    QVERIFY(m.refresh());
    QVERIFY(m.buscar("C2"));
    // Typing a value puts the model in edit on article 2, which the search must then deal with.
    m.setValue("PRECIO_VTA", precio);
    QVERIFY(m.editing());
    QCOMPARE(m.buscar(text), found);
    QCOMPARE(m.lastError(), error);
    QCOMPARE(m.value("ID").toInt(), current);
    // The edit survives exactly when the current row is still article 2.
    QCOMPARE(m.editing(), current == 2);
    QCOMPARE(testdb::scalar(t.dm.DB,
                            "SELECT CAST(PRECIO_VTA AS VARCHAR(20)) FROM ARTICULOS WHERE ID = 2")
                 .toString(),
             stored);
}

void TestArticleSearch::gridLoadsTheRowsAboveAsItReachesTheTop()
{
    TestDatabase t;
    addNumberedArticles(t.dm.DB);
    TFART w(t.dm.DB);
    w.show();
    // The list tab is made current so the grid is the visible, scrollable view.
    child<QTabWidget>(&w, "pager")->setCurrentWidget(child<QTableView>(&w, "DBGrid1"));
    child<QLineEdit>(&w, "Ebusca")->setText("C1190");
    w.Btn_buscarClick();
    ArticleRecords &m = w.records();
    const auto idAt = [&](int row) { return m.data(m.index(row, m.column("ID"))).toInt(); };
    QCOMPARE(m.value("ID").toInt(), 1190);
    const int firstLoaded = idAt(0);
    // The page around 1190 does not start at ID 1, so there are rows above still to load.
    QVERIFY(firstLoaded > 1);
    QScrollBar *bar = child<QTableView>(&w, "DBGrid1")->verticalScrollBar();
    bar->setValue(bar->minimum());
    // Lets the grid handle its scroll so the rows above get loaded before the checks.
    QApplication::processEvents();
    // The page before is loaded above; the grid keeps showing the rows it showed.
    QVERIFY(idAt(0) < firstLoaded);
    // After rows are inserted above, the row shown at the top of the viewport is still the one
    // shown before.
    QCOMPARE(idAt(child<QTableView>(&w, "DBGrid1")->rowAt(0)), firstLoaded);
    QCOMPARE(m.value("ID").toInt(), 1190);
    // The grid's current index follows the shift in row numbers and still points at 1190.
    QCOMPARE(idAt(child<QTableView>(&w, "DBGrid1")->currentIndex().row()), 1190);
    shoot(&w, "articulos-pagina-anterior");
    // The navigator goes back across pages not loaded yet, to the first article.
    click(navigatorOf(&w), RecordNavigator::First);
    QCOMPARE(m.value("ID").toInt(), 1);
    QCOMPARE(idAt(child<QTableView>(&w, "DBGrid1")->currentIndex().row()), 1);
}

void TestArticleSearch::gridLoadsTheRowsBelowAsItReachesTheBottom_data()
{
    QTest::addColumn<QString>("search"); // empty: the window as it opens
    QTest::addColumn<int>("lastLoaded"); // after the grid reached its bottom once
    // The ID of the last row held after the grid has reached its bottom once: 200 as the window
    // opens, 699 after a search for C500.
    QTest::newRow("as it opens") << "" << 200;
    QTest::newRow("after a search") << "C500" << 699;
    // Near the end there is no full page left, so loading stops at ID 1200.
    QTest::newRow("after a search near the end") << "C1190" << 1200;
}

void TestArticleSearch::gridLoadsTheRowsBelowAsItReachesTheBottom()
{
    QFETCH(QString, search);
    QFETCH(int, lastLoaded);
    TestDatabase t;
    addNumberedArticles(t.dm.DB);
    TFART w(t.dm.DB);
    // Here the list tab is chosen before the window is shown.
    child<QTabWidget>(&w, "pager")->setCurrentWidget(child<QTableView>(&w, "DBGrid1"));
    w.show();
    if (!search.isEmpty()) {
        child<QLineEdit>(&w, "Ebusca")->setText(search);
        w.Btn_buscarClick();
    }
    // Lets the window settle before the current row is read.
    QApplication::processEvents();
    ArticleRecords &m = w.records();
    const auto idAt = [&](int row) { return m.data(m.index(row, m.column("ID"))).toInt(); };
    // Recorded so the scroll can be checked not to move the current row.
    const int current = m.value("ID").toInt();
    QScrollBar *bar = child<QTableView>(&w, "DBGrid1")->verticalScrollBar();
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    // The next page only, never the rest of the table; the current row stays where it was.
    QCOMPARE(idAt(m.rowCount() - 1), lastLoaded);
    QCOMPARE(m.value("ID").toInt(), current);
    QCOMPARE(idAt(child<QTableView>(&w, "DBGrid1")->currentIndex().row()), current);
}

QTEST_MAIN(TestArticleSearch)
#include "test_article_search.moc"
