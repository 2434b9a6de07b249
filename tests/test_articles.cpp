/*
 * Tests the articles window TFART, the categories window TF_rubros and their record models against
 * a fresh test database. One test checks that an article code stored meanwhile by another
 * connection is refused with the same words on all four ways an article is stored: quick add,
 * window insert, window edit and import. Others check that deletes which would lose sales history
 * are refused. Prices and quantities typed with a decimal comma must be stored exactly, and a
 * category added outside the window must appear after a refresh. The form, the grid and the photo
 * must follow one current row, pictures are checked before the article holds them, and categories
 * are edited in the grid. Windows are driven through windowdriver helpers; a message box answer is
 * queued before the action that shows the box.
 */
#include "ArticleImport.h"
#include "ArticleRecords.h"
#include "QuickAdd.h"
#include "RecordsFixture.h"
#include "Sql.h"
#include "TFART.h"
#include "TF_rubros.h"
#include "TestDatabase.h"
#include "WindowDriver.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using recordsfixture::count;
using recordsfixture::goTo;
using testdb::addArticle;
using testdb::run;
using testdb::scalar;
using windowdriver::answerNextBox;
using windowdriver::child;
using windowdriver::click;
using windowdriver::navigatorOf;
using windowdriver::shoot;
using windowdriver::typeInto;

namespace {

// Gives the article and the category a sale: a document plus one detail line pointing at both. IDs
// of 0 let the database assign them.
void addSale(const QSqlDatabase &db, int idArt, int idRubro)
{
    run(db, "INSERT INTO DOCUMENTOS (IDF, NUMERO, LETRA, TOTAL) VALUES (0, 0, 'C', 10)");
    // MAX(IDF) picks the document inserted just above. This relies on nothing else inserting a
    // document between the two statements.
    run(db,
        "INSERT INTO DETALLE_DOC (IDD, IDFAC, IDART, CANTIDAD, PRECIO_VTA, IDRUB) "
        "VALUES (0, (SELECT MAX(IDF) FROM DOCUMENTOS), :a, 1, 10, :r)",
        {{":a", idArt}, {":r", idRubro}});
}

} // namespace

// The articles and categories windows: editing, deleting, the views, the picture, and the code
// that another register stores at the same time.
class TestArticles : public QObject
{
    Q_OBJECT

private slots:
    void codeStoredMeanwhileIsRefused_data();
    void codeStoredMeanwhileIsRefused();
    void deletesThatLoseHistoryAreRefused_data();
    void deletesThatLoseHistoryAreRefused();
    void amountsAndCategoryAreEditedExactly();
    void categoryStoredMeanwhileIsOfferedAfterRefresh();
    void allViewsFollowOneRow();
    void photoIsCheckedBeforeStoring_data();
    void photoIsCheckedBeforeStoring();
    void categoriesEditedInPlace();
};

void TestArticles::codeStoredMeanwhileIsRefused_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("message");
    // The three window and quick add ways show this text as it stands. The import puts it after
    // the row number and adds that nothing was imported.
    const QString taken = "Ya existe un artículo con el código «55».";
    QTest::newRow("quick add") << "quick add" << taken;
    QTest::newRow("new article in the window") << "window insert" << taken;
    QTest::newRow("code changed in the window") << "window edit" << taken;
    QTest::newRow("import")
        << "import"
        << "Fila 2, ya existe un artículo con el código «55». No se importó nada.";
}

// Another register stores the same code after this one looked for it and before it stored its
// own: this one's write waits for that register's commit, then the database refuses it, told in
// the same words whichever way the article was being stored.
void TestArticles::codeStoredMeanwhileIsRefused()
{
    QFETCH(QString, way);
    QFETCH(QString, message);
    TestDatabase t;
    // Article ID 1, code "11". A window edit changes its code to 55, and the check at the end
    // proves that change never reached the database.
    addArticle(t.dm.DB, {0, "11", "PROPIO"});
    ArticleRecords m(t.dm.DB);
    QVERIFY(m.refresh());
    // The window insert starts a new row with a description; the window edit works on the current
    // article 1.
    if (way == "window insert") {
        QVERIFY(m.insert());
        m.setValue("DESCRIPCION", "YERBA");
    }
    if (way.startsWith("window"))
        m.setValue("CODIGO", "55");
    // The CSV is written for every row but read only by the import. filaInicial 2 skips the header
    // line, and the columns are given by their 1-based position.
    const QString csv = TestDatabase::scratchFolder() + "/lista.csv";
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("CODIGO;DESCRIPCION;PRECIO\n55;YERBA;10\n");
    file.close();
    ImportSettings settings;
    settings.tipo = ImportReader::Kind::Csv;
    settings.filaInicial = 2;
    settings.columnas = {{"CODIGO", "1"}, {"DESCRIPCION", "2"}, {"PRECIO_VTA", "3"}};

    // Another connection on the same database file stores code 55 for this test's duration. It is
    // created after the model read its rows and before any way below stores its own code, which
    // gives the interleaving described above.
    const UncommittedChange other(
        t.path,
        "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA) VALUES (0, '55', 'OTRO', 1)");
    QString shown;
    if (way == "quick add")
        shown = quickadd::agregar(t.dm.DB, "55", "YERBA", "10").error;
    else if (way == "import")
        shown = ArticleImport(t.dm.DB, settings).run(csv).error;
    else if (!m.save())
        shown = m.lastError();
    QCOMPARE(shown, message);
    // LIST joins the descriptions of every row with code 55, so a second stored article would show
    // up as "OTRO,YERBA".
    QCOMPARE(
        scalar(t.dm.DB, "SELECT LIST(DESCRIPCION) FROM ARTICULOS WHERE CODIGO = '55'").toString(),
        QString("OTRO"));
    // trimmed() drops any blanks the stored code carries, so "11" compares exactly.
    QCOMPARE(scalar(t.dm.DB, "SELECT CODIGO FROM ARTICULOS WHERE ID = 1").toString().trimmed(),
             QString("11"));
    // The window keeps what was typed, to change the code.
    QCOMPARE(m.editing(), way.startsWith("window"));
}

void TestArticles::deletesThatLoseHistoryAreRefused_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("refusal");
    // Article 1 has the sale added by addSale below.
    QTest::newRow("article sold") << "article" << 1
                                  << "El artículo tiene ventas registradas: no se puede eliminar.";
    QTest::newRow("article never sold") << "article" << 2 << "";
    // Category 1 is VARIOS, the one articles without a category fall back to.
    QTest::newRow("category 1")
        << "category" << 1 << "El rubro 1 es el de los artículos sin rubro: no se puede eliminar.";
    // The three categories inserted below get IDs 2 to 4. Article 2 is moved to category 2, and
    // the sale records category 3.
    QTest::newRow("category of articles")
        << "category" << 2 << "Hay artículos de este rubro: no se puede eliminar.";
    QTest::newRow("category of sales")
        << "category" << 3 << "Hay ventas registradas de este rubro: no se puede eliminar.";
    // Category 4, LIMPIEZA, has neither articles nor sales.
    QTest::newRow("category unused") << "category" << 4 << "";
}

void TestArticles::deletesThatLoseHistoryAreRefused()
{
    QFETCH(QString, what);
    QFETCH(int, id);
    QFETCH(QString, refusal);
    TestDatabase t;
    for (const char *name : {"LACTEOS", "BEBIDAS", "LIMPIEZA"})
        run(t.dm.DB, "INSERT INTO RUBRO (ID, RUBRO) VALUES (0, :r)", {{":r", name}});
    addArticle(t.dm.DB, {0, "1"});
    addArticle(t.dm.DB, {0, "2"});
    run(t.dm.DB, "UPDATE ARTICULOS SET ID_RUBRO = 2 WHERE ID = 2");
    addSale(t.dm.DB, 1, 3);
    // Both models are driven through the RecordModel interface, so the checks below are shared.
    std::unique_ptr<RecordModel> m;
    QString table;
    if (what == "article") {
        m = std::make_unique<ArticleRecords>(t.dm.DB);
        table = "ARTICULOS";
    } else {
        m = std::make_unique<CategoryRecords>(t.dm.DB);
        table = "RUBRO";
    }
    QVERIFY(m->refresh());
    const int before = count(t.dm.DB, "SELECT COUNT(*) FROM " + table);
    goTo(*m, "ID", id);
    QCOMPARE(m->value("ID").toInt(), id);
    // remove() succeeds exactly when no refusal is expected, and lastError carries the refusal
    // text.
    QCOMPARE(m->remove(), refusal.isEmpty());
    QCOMPARE(m->lastError(), refusal);
    // The row count drops by one only when the delete was allowed.
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM " + table), before - (refusal.isEmpty() ? 1 : 0));
}

void TestArticles::amountsAndCategoryAreEditedExactly()
{
    TestDatabase t;
    run(t.dm.DB, "INSERT INTO RUBRO (ID, RUBRO) VALUES (0, 'LACTEOS')");
    addArticle(t.dm.DB, {0, "123"});
    TFART w(t.dm.DB);
    w.show();
    auto *precio = w.findChild<QLineEdit *>("EPRECIO_VTA");
    auto *rubro = w.findChild<QComboBox *>("CID_RUBRO");
    QVERIFY(precio && rubro);
    // The article's price is shown with the decimal comma and two decimals.
    QCOMPARE(precio->text(), QString("10,00"));
    QCOMPARE(rubro->currentText(), QString("VARIOS"));
    // Stock is derived from bought and sold quantities, so it cannot be typed.
    QCOMPARE(w.findChild<QLineEdit *>("ESTOCK")->isReadOnly(), true);

    // Three decimals in a price are refused on save. The box is answered, its text captured, and
    // the window stays in edit with what was typed.
    typeInto(precio, "12,505");
    QString shown;
    answerNextBox("OK", &shown);
    click(navigatorOf(&w), RecordNavigator::Save);
    QCOMPARE(shown,
             QString("Precio de venta: «12,505» no es un número con dos decimales como máximo."));
    QVERIFY(w.records().editing());

    // The decimal comma is taken whatever the machine's language (the tests run under C too).
    typeInto(precio, "1150,50");
    // Bought 7 and sold 2,255 give the shown stock 7 − 2.255 = 4.745, displayed as "4,745".
    typeInto(w.findChild<QLineEdit *>("ECANTIDAD_C"), "7");
    typeInto(w.findChild<QLineEdit *>("ECANTIDAD_V"), "2,255");
    // LACTEOS is category 2, the only one inserted above, so ID_RUBRO must become 2.
    rubro->setCurrentText("LACTEOS");
    shoot(&w, "articles-1150");
    click(navigatorOf(&w), RecordNavigator::Save);
    QVERIFY(!w.records().editing());
    QCOMPARE(scalar(t.dm.DB, "SELECT CAST(PRECIO_VTA AS VARCHAR(20)) FROM ARTICULOS").toString(),
             QString("1150.50"));
    QCOMPARE(scalar(t.dm.DB, "SELECT ID_RUBRO FROM ARTICULOS").toInt(), 2);
    QCOMPARE(scalar(t.dm.DB, "SELECT CODIGO FROM ARTICULOS").toString().trimmed(), QString("123"));
    QCOMPARE(precio->text(), QString("1150,50"));
    // Quantities to the gram.
    QCOMPARE(scalar(t.dm.DB, "SELECT CAST(CANTIDAD_V AS VARCHAR(20)) FROM ARTICULOS").toString(),
             QString("2.255"));
    QCOMPARE(w.findChild<QLineEdit *>("ECANTIDAD_V")->text(), QString("2,255"));
    QCOMPARE(w.findChild<QLineEdit *>("ESTOCK")->text(), QString("4,745"));
    QCOMPARE(rubro->currentText(), QString("LACTEOS"));

    // A second article with the same code could never be sold by scanning.
    click(navigatorOf(&w), RecordNavigator::Insert);
    // A new article with the code of the existing one is refused on save; the table still holds
    // one article.
    QTest::keyClicks(w.findChild<QLineEdit *>("ECODIGO"), "123");
    answerNextBox("OK", &shown);
    click(navigatorOf(&w), RecordNavigator::Save);
    QCOMPARE(shown, QString("Ya existe un artículo con el código «123»."));
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM ARTICULOS"), 1);
}

void TestArticles::categoryStoredMeanwhileIsOfferedAfterRefresh()
{
    TestDatabase t;
    addArticle(t.dm.DB, {0, "123"});
    TFART w(t.dm.DB);
    w.show();
    auto *rubro = w.findChild<QComboBox *>("CID_RUBRO");
    const auto offered = [&] {
        QStringList names;
        for (int i = 0; i < rubro->count(); ++i)
            names << rubro->itemText(i);
        return names.join(',');
    };
    // A fresh database holds only category VARIOS.
    QCOMPARE(offered(), QString("VARIOS"));
    // Stored outside the window, so the combo box does not know it until Refresh reloads the list.
    run(t.dm.DB, "INSERT INTO RUBRO (ID, RUBRO) VALUES (0, 'BEBIDAS')");
    click(navigatorOf(&w), RecordNavigator::Refresh);
    QCOMPARE(offered(), QString("VARIOS,BEBIDAS"));
    // Reloading the list keeps the article's own category selected.
    QCOMPARE(rubro->currentText(), QString("VARIOS"));
}

void TestArticles::allViewsFollowOneRow()
{
    TestDatabase t;
    addArticle(t.dm.DB, {0, "111", "ARROZ"});
    addArticle(t.dm.DB, {0, "222", "FIDEOS"});
    addArticle(t.dm.DB, {0, "333", "YERBA"});
    // A small red PNG becomes the photo of article 3 only, so moving between rows shows the
    // picture appearing and disappearing.
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    run(t.dm.DB, "UPDATE ARTICULOS SET FOTO = :f WHERE ID = 3", {{":f", png}});
    TFART w(t.dm.DB);
    w.show();
    QCOMPARE(navigatorOf(&w)->button(RecordNavigator::Insert)->toolTip(),
             QString("Nuevo Articulo"));
    QCOMPARE(child<QTabWidget>(&w, "pager")->tabText(0), QString("Fic&ha"));
    QCOMPARE(child<QTabWidget>(&w, "pager")->tabText(1), QString("&Listado"));
    // The columns the list shows, and no others, however the rows were read again.
    const auto titles = [&] {
        QStringList shown;
        for (int c = 0; c < child<QTableView>(&w, "DBGrid1")->model()->columnCount(); ++c) {
            if (!child<QTableView>(&w, "DBGrid1")->isColumnHidden(c))
                shown << child<QTableView>(&w, "DBGrid1")
                             ->model()
                             ->headerData(c, Qt::Horizontal)
                             .toString();
        }
        return shown.join(',');
    };
    const QString kTitles("ID,CODIGO,CODIGO EXTRA,DESCRIPCION,COSTO,PR. LISTA 1,PR. LISTA_2,IVA,"
                          "CANT_COMPRA,CANT_VENTAS,STOCK,POR PESO");
    QCOMPARE(titles(), kTitles);
    // Reading the rows again must not bring back hidden columns.
    click(navigatorOf(&w), RecordNavigator::Refresh);
    QCOMPARE(titles(), kTitles);
    auto *descripcion = w.findChild<QLineEdit *>("EDESCRIPCION");
    // The first article is current and has no photo, so the label shows no picture.
    QVERIFY(child<QLabel>(&w, "img")->pixmap().isNull());
    shoot(&w, "articles-ficha");

    child<QTabWidget>(&w, "pager")->setCurrentIndex(1);
    // Selecting the third grid row makes YERBA current in the form and shows its photo.
    child<QTableView>(&w, "DBGrid1")->selectRow(2);
    QCOMPARE(descripcion->text(), QString("YERBA"));
    QVERIFY(!child<QLabel>(&w, "img")->pixmap().isNull());
    shoot(&w, "articles-listado");
    typeInto(child<QLineEdit>(&w, "Ebusca"), "111");
    // Searching for code 111 puts both the grid and the form back on ARROZ and clears the picture.
    QTest::mouseClick(child<QPushButton>(&w, "Btn_buscar"), Qt::LeftButton);
    QCOMPARE(child<QTableView>(&w, "DBGrid1")->currentIndex().row(), 0);
    QCOMPARE(descripcion->text(), QString("ARROZ"));
    QCOMPARE(titles(), kTitles);
    QVERIFY(child<QLabel>(&w, "img")->pixmap().isNull());
    // The navigator moves the grid's current row as well: row 0 to row 1.
    click(navigatorOf(&w), RecordNavigator::Next);
    QCOMPARE(child<QTableView>(&w, "DBGrid1")->currentIndex().row(), 1);

    // SpeedButton1 only emits consultaRequested, once per click.
    QSignalSpy consulta(&w, &TFART::consultaRequested);
    QTest::mouseClick(child<QPushButton>(&w, "SpeedButton1"), Qt::LeftButton);
    QCOMPARE(consulta.size(), 1);
}

void TestArticles::photoIsCheckedBeforeStoring_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("taken");
    QTest::newRow("bmp") << "foto.bmp" << QByteArray("BMP") << true;
    QTest::newRow("jpg") << "foto.jpg" << QByteArray("JPG") << true;
    QTest::newRow("png") << "foto.png" << QByteArray("PNG") << true;
    // A text file with an image extension is refused: the content is checked, not the name.
    QTest::newRow("text named .jpg") << "lista.jpg" << QByteArray() << false;
    // A GIF is refused even though Qt can read it; only BMP, JPG and PNG are taken.
    QTest::newRow("gif") << "foto.gif" << QByteArray("GIF") << false;
}

void TestArticles::photoIsCheckedBeforeStoring()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, format);
    QFETCH(bool, taken);
    TestDatabase t;
    addArticle(t.dm.DB, {0, "111"});
    const QString path = TestDatabase::scratchFolder() + u'/' + file;
    QFile::remove(path);
    QImage blue(30, 30, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // When there is no format, or Qt cannot write this one, the file is written by hand. The text
    // case gets a CSV header line and the GIF case a short GIF header.
    if (format.isEmpty() || !blue.save(path, format)) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(format.isEmpty() ? "CODIGO;PRECIO\n" : "GIF89a\x01\x00\x01\x00");
    }
    TFART w(t.dm.DB);
    w.show();
    QString shown;
    // A refusal shows a box, so its answer is queued only for the rows that expect one.
    if (!taken)
        answerNextBox("OK", &shown);
    w.cargarFoto(path);
    // A taken picture puts the article in edit, and a refused one leaves it as it was.
    QCOMPARE(w.records().editing(), taken);
    QCOMPARE(child<QLabel>(&w, "img")->pixmap().isNull(), !taken);
    if (!taken) {
        QCOMPARE(shown, path + " no es una imagen .bmp, .jpg o .png que se pueda mostrar.");
        return;
    }
    // Not stored until the article is saved.
    QVERIFY(scalar(t.dm.DB, "SELECT FOTO FROM ARTICULOS").isNull());
    click(navigatorOf(&w), RecordNavigator::Save);
    QVERIFY(!w.records().editing());
    // Shown from the database now: the row knows it has one.
    QVERIFY(!child<QLabel>(&w, "img")->pixmap().isNull());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The stored bytes equal the file's bytes exactly, without being encoded again.
    QCOMPARE(scalar(t.dm.DB, "SELECT FOTO FROM ARTICULOS").toByteArray(), f.readAll());
}

void TestArticles::categoriesEditedInPlace()
{
    TestDatabase t;
    TF_rubros w(t.dm.DB);
    w.show();
    // The first grid column is titled "Nº".
    QCOMPARE(child<QTableView>(&w, "DBGrid1")->model()->headerData(0, Qt::Horizontal).toString(),
             QString("Nº"));
    // Counts how many times the model writes a row, to check that Insert plus Save writes once.
    QSignalSpy written(&w.records(), &RecordModel::rowWritten);
    click(navigatorOf(&w), RecordNavigator::Insert);
    // Row 1 is the new row below VARIOS in row 0, and column 1 holds the category name.
    const QModelIndex name = child<QTableView>(&w, "DBGrid1")->model()->index(1, 1);
    child<QTableView>(&w, "DBGrid1")->setCurrentIndex(name);
    child<QTableView>(&w, "DBGrid1")->edit(name);
    QApplication::processEvents();
    auto *editor = child<QTableView>(&w, "DBGrid1")->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, "LACTEOS");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the grid commits the editor's text queued
    QCOMPARE(w.records().value("RUBRO").toString(), QString("LACTEOS"));
    click(navigatorOf(&w), RecordNavigator::Save);
    // VARIOS is ID 1, so the new category gets ID 2.
    QCOMPARE(scalar(t.dm.DB, "SELECT RUBRO FROM RUBRO WHERE ID = 2").toString(),
             QString("LACTEOS"));
    QCOMPARE(written.size(), 1);
    shoot(&w, "categories");
}

QTEST_MAIN(TestArticles)
#include "test_articles.moc"
