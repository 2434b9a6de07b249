#include "ArticleRecords.h"
#include "QuickAdd.h"
#include "Sql.h"
#include "TFART.h"
#include "TF_rubros.h"
#include "TFagregarART.h"
#include "TestDatabase.h"
#include "WindowDriver.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <thread>

using testdb::run;
using testdb::scalar;
using windowdriver::answerNextBox;
using windowdriver::click;
using windowdriver::typeInto;

namespace {

// Identifiers come from the generator: 1, 2, 3... in the order of the calls.
void addArticle(const QSqlDatabase &db, const QString &codigo, const QString &descripcion = "X")
{
    run(db, "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, ID_RUBRO) VALUES (0, :c, :d, 10, 1)",
        {{":c", codigo}, {":d", descripcion}});
}

// More articles than a page of the window: codes C1 to C1200, identifiers 1 to 1200.
void addNumberedArticles(const QSqlDatabase &db)
{
    run(db, "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 1200) DO BEGIN "
            "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA) VALUES (0, 'C' || :i, 'X', 1); "
            "i = i + 1; END END");
}

void addSale(const QSqlDatabase &db, int idArt, int idRubro)
{
    run(db, "INSERT INTO DOCUMENTOS (IDF, NUMERO, LETRA, TOTAL) VALUES (0, 0, 'C', 10)");
    run(db, "INSERT INTO DETALLE_DOC (IDD, IDFAC, IDART, CANTIDAD, PRECIO_VTA, IDRUB) "
            "VALUES (0, (SELECT MAX(IDF) FROM DOCUMENTOS), :a, 1, 10, :r)",
        {{":a", idArt}, {":r", idRubro}});
}

int count(const QSqlDatabase &db, const QString &statement)
{
    return scalar(db, statement).toInt();
}

QString shotsFolder()
{
    return qEnvironmentVariable("TARVO_SHOTS");
}

void shoot(QWidget *w, const QString &name)
{
    if (shotsFolder().isEmpty())
        return;
    QApplication::processEvents();
    w->grab().save(shotsFolder() + u'/' + name + QStringLiteral(".png"));
}

} // namespace

class TestArticles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void searchIsExact_data();
    void searchIsExact();
    void searchReachesRowsNotLoadedYet();
    void gridLoadsTheRowsAboveAsItReachesTheTop();
    void notFoundAsksForQuickAdd();
    void quickAddRefuses_data();
    void quickAddRefuses();
    void quickAddRefusesACodeStoredMeanwhile();
    void quickAddStoresItsValues();
    void deletesThatLoseHistoryAreRefused_data();
    void deletesThatLoseHistoryAreRefused();
    void amountsAndCategoryAreEditedExactly();
    void allViewsFollowOneRow();
    void photoIsCheckedBeforeStoring_data();
    void photoIsCheckedBeforeStoring();
    void categoriesEditedInPlace();
};

void TestArticles::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
}

void TestArticles::searchIsExact_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("found");
    QTest::newRow("padded code") << "123" << 1;
    QTest::newRow("prefix") << "12" << 0;
    QTest::newRow("letters, same case") << "AB-7x" << 2;
    QTest::newRow("letters, other case") << "ab-7X" << 0;
    QTest::newRow("trailing blank") << "123 " << 0;
    QTest::newRow("leading blank") << " 123" << 0;
    QTest::newRow("digits") << "777" << 3;
    QTest::newRow("whole length of the column") << "ABCDEFGHIJKLMNO" << 4;
}

void TestArticles::searchIsExact()
{
    QFETCH(QString, text);
    QFETCH(int, found);
    TestDatabase t;
    addArticle(t.dm.DB, "123");
    addArticle(t.dm.DB, "AB-7x");
    addArticle(t.dm.DB, "777");
    addArticle(t.dm.DB, "ABCDEFGHIJKLMNO");
    ArticleRecords m(t.dm.DB);
    QVERIFY(m.refresh());
    QVERIFY(m.last());
    QCOMPARE(m.buscar(text), found != 0);
    QVERIFY(m.lastError().isEmpty());
    QCOMPARE(m.value("ID").toInt(), found != 0 ? found : 4);
}

void TestArticles::searchReachesRowsNotLoadedYet()
{
    TestDatabase t;
    addNumberedArticles(t.dm.DB);
    ArticleRecords m(t.dm.DB);
    QVERIFY(m.refresh());
    QVERIFY(m.rowCount() < 1200);
    // The page around the article is loaded, not the rows up to it.
    const auto firstLoaded = [&] { return m.data(m.index(0, m.column("ID"))).toInt(); };
    QVERIFY(m.buscar("C1190"));
    QCOMPARE(m.value("ID").toInt(), 1190);
    QVERIFY(firstLoaded() > 500);
    QVERIFY(m.buscar("C3"));
    QCOMPARE(m.value("ID").toInt(), 3);
    QCOMPARE(firstLoaded(), 1);
    QVERIFY(m.last());
    QCOMPARE(m.value("ID").toInt(), 1200);
    QVERIFY(firstLoaded() > 500);
    QVERIFY(!m.buscar("C1201"));
    QCOMPARE(m.value("ID").toInt(), 1200);
}

void TestArticles::gridLoadsTheRowsAboveAsItReachesTheTop()
{
    TestDatabase t;
    addNumberedArticles(t.dm.DB);
    TFART w(t.dm.DB);
    w.show();
    w.pager->setCurrentWidget(w.DBGrid1);
    w.Ebusca->setText("C1190");
    w.Btn_buscarClick();
    ArticleRecords &m = w.records();
    const auto idAt = [&](int row) { return m.data(m.index(row, m.column("ID"))).toInt(); };
    QCOMPARE(m.value("ID").toInt(), 1190);
    const int firstLoaded = idAt(0);
    QVERIFY(firstLoaded > 1);
    QScrollBar *bar = w.DBGrid1->verticalScrollBar();
    bar->setValue(bar->minimum());
    QApplication::processEvents();
    // The page before is loaded above; the grid keeps showing the rows it showed.
    QVERIFY(idAt(0) < firstLoaded);
    QCOMPARE(idAt(w.DBGrid1->rowAt(0)), firstLoaded);
    QCOMPARE(m.value("ID").toInt(), 1190);
    QCOMPARE(idAt(w.DBGrid1->currentIndex().row()), 1190);
    shoot(&w, "articulos-pagina-anterior");
    // The navigator goes back across pages not loaded yet, to the first article.
    click(w.navigator, RecordNavigator::First);
    QCOMPARE(m.value("ID").toInt(), 1);
    QCOMPARE(idAt(w.DBGrid1->currentIndex().row()), 1);
}

void TestArticles::notFoundAsksForQuickAdd()
{
    TestDatabase t;
    addArticle(t.dm.DB, "123");
    TFART w(t.dm.DB);
    TFagregarART quick(t.dm.DB);
    connect(&w, &TFART::codigoNoEncontrado, &quick, &QDialog::show);
    connect(&quick, &TFagregarART::articuloAgregado, &w, &TFART::mostrarArticulo);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), w.Ebusca);
    QTest::keyClicks(w.Ebusca, "999");
    QTest::keyClick(w.Ebusca, Qt::Key_Return);
    QVERIFY(quick.isVisible());
    QVERIFY(quick.Ecod->text().isEmpty());
    QCOMPARE(w.records().value("ID").toInt(), 1);
    shoot(&quick, "quick-add");

    // The article added shows in the articles window at once, as its current row.
    QTest::keyClicks(quick.Ecod, "999");
    QTest::keyClicks(quick.Edes, "YERBA");
    QTest::keyClicks(quick.importe, "1500,5");
    QString shown;
    answerNextBox("OK", &shown);
    QTest::keyClick(quick.importe, Qt::Key_Return);
    QCOMPARE(shown, QString("Nuevo producto agregado correctamente!"));
    QCOMPARE(w.findChild<QLineEdit *>("EDESCRIPCION")->text(), QString("YERBA"));
    QCOMPARE(w.findChild<QLineEdit *>("EPRECIO_VTA")->text(), QString("1500,50"));
    QVERIFY(quick.isVisible());
    QVERIFY(quick.Ecod->text().isEmpty() && quick.Edes->text().isEmpty() && quick.importe->text().isEmpty());
    QCOMPARE(quick.focusWidget(), quick.Ecod);
}

void TestArticles::quickAddRefuses_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("descripcion");
    QTest::addColumn<QString>("precio");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty code") << "" << "YERBA" << "10" << "Ingrese el código del artículo.";
    QTest::newRow("blank code") << "   " << "YERBA" << "10" << "Ingrese el código del artículo.";
    QTest::newRow("empty description") << "55" << " " << "10" << "Ingrese la descripción del artículo.";
    QTest::newRow("code taken") << "123" << "YERBA" << "10" << "Ya existe un artículo con el código «123».";
    QTest::newRow("code too long") << "1234567890123456" << "YERBA" << "10"
                                   << "El código «1234567890123456» tiene más de 15 caracteres.";
    QTest::newRow("description too long") << "55" << QString(61, 'D') << "10"
                                          << "La descripción tiene más de 60 caracteres.";
    QTest::newRow("price not a number") << "55" << "YERBA" << "diez"
                                        << "El precio «diez» no es un número con dos decimales como máximo.";
    QTest::newRow("price three decimals") << "55" << "YERBA" << "1,005"
                                          << "El precio «1,005» no es un número con dos decimales como máximo.";
    QTest::newRow("price negative") << "55" << "YERBA" << "-1" << "El precio «-1» es negativo.";
    QTest::newRow("price empty") << "55" << "YERBA" << "" << "El precio está vacío.";
}

void TestArticles::quickAddRefuses()
{
    QFETCH(QString, codigo);
    QFETCH(QString, descripcion);
    QFETCH(QString, precio);
    QFETCH(QString, message);
    TestDatabase t;
    addArticle(t.dm.DB, "123");
    const quickadd::Result r = quickadd::agregar(t.dm.DB, codigo, descripcion, precio);
    QVERIFY(!r.stored);
    QCOMPARE(r.error, message);
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM ARTICULOS"), 1);
}

// Another register stores the same code after the quick add looked for it and before it stored
// its own: the quick add waits for that register's commit, then the database refuses the second.
void TestArticles::quickAddRefusesACodeStoredMeanwhile()
{
    TestDatabase t;
    QSemaphore inserted;
    std::thread other([&] {
        Tdm dm(QStringLiteral("otro"));
        dm.open(TestDatabase::settingsFor(t.path));
        sql::Transaction tx(dm.DB);
        sql::run(dm.DB, "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA) VALUES (0, '55', 'OTRO', 1)");
        inserted.release();
        QThread::msleep(300);
        tx.commit();
    });
    inserted.acquire();
    const quickadd::Result r = quickadd::agregar(t.dm.DB, "55", "YERBA", "10");
    other.join();
    QVERIFY(!r.stored);
    QCOMPARE(r.error, QString("Ya existe un artículo con el código «55»."));
    QCOMPARE(scalar(t.dm.DB, "SELECT DESCRIPCION FROM ARTICULOS").toString(), QString("OTRO"));
}

void TestArticles::quickAddStoresItsValues()
{
    TestDatabase t;
    const quickadd::Result r = quickadd::agregar(t.dm.DB, "7790001", "LECHE ENTERA", "1234567,89");
    QVERIFY2(r.stored, qPrintable(r.error));
    QSqlQuery q = sql::prepare(t.dm.DB, "SELECT CODIGO, DESCRIPCION, COSTO, CAST(PRECIO_VTA AS VARCHAR(20)), "
                                        "PRECIO_VTA_2, IVA, CANTIDAD_C, CANTIDAD_V, ID_RUBRO, COD_EXTRA, ID "
                                        "FROM ARTICULOS");
    sql::exec(q);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString().trimmed(), QString("7790001"));
    QCOMPARE(q.value(1).toString(), QString("LECHE ENTERA"));
    QCOMPARE(q.value(2).toDouble(), 0.0);
    QCOMPARE(q.value(3).toString(), QString("1234567.89"));
    QCOMPARE(q.value(4).toDouble(), 0.0);
    QCOMPARE(q.value(5).toDouble(), 21.0);
    QCOMPARE(q.value(6).toDouble(), 1.0);
    QCOMPARE(q.value(7).toDouble(), 0.0);
    QCOMPARE(q.value(8).toInt(), 1);
    QCOMPARE(q.value(9).toString(), QString("0"));
    QCOMPARE(q.value(10).toInt(), r.id);
}

void TestArticles::deletesThatLoseHistoryAreRefused_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("article sold") << "article" << 1 << "El artículo tiene ventas registradas: no se puede eliminar.";
    QTest::newRow("article never sold") << "article" << 2 << "";
    QTest::newRow("category 1") << "category" << 1
                                << "El rubro 1 es el de los artículos sin rubro: no se puede eliminar.";
    QTest::newRow("category of articles") << "category" << 2
                                          << "Hay artículos de este rubro: no se puede eliminar.";
    QTest::newRow("category of sales") << "category" << 3
                                       << "Hay ventas registradas de este rubro: no se puede eliminar.";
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
    addArticle(t.dm.DB, "1");
    addArticle(t.dm.DB, "2");
    run(t.dm.DB, "UPDATE ARTICULOS SET ID_RUBRO = 2 WHERE ID = 2");
    addSale(t.dm.DB, 1, 3);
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
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->data(m->index(r, m->column("ID"))).toInt() == id)
            QVERIFY(m->setCurrent(r));
    }
    QCOMPARE(m->value("ID").toInt(), id);
    QCOMPARE(m->remove(), refusal.isEmpty());
    QCOMPARE(m->lastError(), refusal);
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM " + table), before - (refusal.isEmpty() ? 1 : 0));
}

void TestArticles::amountsAndCategoryAreEditedExactly()
{
    TestDatabase t;
    run(t.dm.DB, "INSERT INTO RUBRO (ID, RUBRO) VALUES (0, 'LACTEOS')");
    addArticle(t.dm.DB, "123");
    TFART w(t.dm.DB);
    w.show();
    auto *precio = w.findChild<QLineEdit *>("EPRECIO_VTA");
    auto *rubro = w.findChild<QComboBox *>("CID_RUBRO");
    QVERIFY(precio && rubro);
    QCOMPARE(precio->text(), QString("10,00"));
    QCOMPARE(rubro->currentText(), QString("VARIOS"));
    QCOMPARE(w.findChild<QLineEdit *>("ESTOCK")->isReadOnly(), true);

    typeInto(precio, "12,505");
    QString shown;
    answerNextBox("OK", &shown);
    click(w.navigator, RecordNavigator::Save);
    QCOMPARE(shown, QString("PRECIO_VTA: «12,505» no es un número con dos decimales como máximo."));
    QVERIFY(w.records().editing());

    typeInto(precio, "12,5");
    typeInto(w.findChild<QLineEdit *>("ECANTIDAD_C"), "7");
    typeInto(w.findChild<QLineEdit *>("ECANTIDAD_V"), "2,255");
    rubro->setCurrentText("LACTEOS");
    click(w.navigator, RecordNavigator::Save);
    QVERIFY(!w.records().editing());
    QCOMPARE(scalar(t.dm.DB, "SELECT CAST(PRECIO_VTA AS VARCHAR(20)) FROM ARTICULOS").toString(), QString("12.50"));
    QCOMPARE(scalar(t.dm.DB, "SELECT ID_RUBRO FROM ARTICULOS").toInt(), 2);
    QCOMPARE(scalar(t.dm.DB, "SELECT CODIGO FROM ARTICULOS").toString().trimmed(), QString("123"));
    QCOMPARE(precio->text(), QString("12,50"));
    // Quantities to the gram.
    QCOMPARE(scalar(t.dm.DB, "SELECT CAST(CANTIDAD_V AS VARCHAR(20)) FROM ARTICULOS").toString(), QString("2.255"));
    QCOMPARE(w.findChild<QLineEdit *>("ECANTIDAD_V")->text(), QString("2,255"));
    QCOMPARE(w.findChild<QLineEdit *>("ESTOCK")->text(), QString("4,745"));
    QCOMPARE(rubro->currentText(), QString("LACTEOS"));

    // A second article with the same code could never be sold by scanning.
    click(w.navigator, RecordNavigator::Insert);
    QTest::keyClicks(w.findChild<QLineEdit *>("ECODIGO"), "123");
    answerNextBox("OK", &shown);
    click(w.navigator, RecordNavigator::Save);
    QCOMPARE(shown, QString("Ya existe otro artículo con el código «123»."));
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM ARTICULOS"), 1);
}

void TestArticles::allViewsFollowOneRow()
{
    TestDatabase t;
    addArticle(t.dm.DB, "111", "ARROZ");
    addArticle(t.dm.DB, "222", "FIDEOS");
    addArticle(t.dm.DB, "333", "YERBA");
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    run(t.dm.DB, "UPDATE ARTICULOS SET FOTO = :f WHERE ID = 3", {{":f", png}});
    TFART w(t.dm.DB);
    w.show();
    QCOMPARE(w.navigator->button(RecordNavigator::Insert)->toolTip(), QString("Nuevo Articulo"));
    QCOMPARE(w.pager->tabText(0), QString("Fic&ha"));
    QCOMPARE(w.pager->tabText(1), QString("&Listado"));
    QStringList titles;
    for (int c = 0; c < w.DBGrid1->model()->columnCount(); ++c) {
        if (!w.DBGrid1->isColumnHidden(c))
            titles << w.DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
    }
    QCOMPARE(titles.join(','), QString("ID,CODIGO,COD_EXTRA,DESCRIPCION,COSTO,PR. LISTA 1,PR. LISTA_2,IVA,"
                                       "CANT_COMPRA,CANT_VENTAS,STOCK"));
    auto *descripcion = w.findChild<QLineEdit *>("EDESCRIPCION");
    QVERIFY(w.img->pixmap().isNull());
    shoot(&w, "articles-ficha");

    w.pager->setCurrentIndex(1);
    w.DBGrid1->selectRow(2);
    QCOMPARE(descripcion->text(), QString("YERBA"));
    QVERIFY(!w.img->pixmap().isNull());
    shoot(&w, "articles-listado");
    typeInto(w.Ebusca, "111");
    QTest::mouseClick(w.Btn_buscar, Qt::LeftButton);
    QCOMPARE(w.DBGrid1->currentIndex().row(), 0);
    QCOMPARE(descripcion->text(), QString("ARROZ"));
    QVERIFY(w.img->pixmap().isNull());
    click(w.navigator, RecordNavigator::Next);
    QCOMPARE(w.DBGrid1->currentIndex().row(), 1);

    QSignalSpy consulta(&w, &TFART::consultaRequested);
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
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
    QTest::newRow("text named .jpg") << "lista.jpg" << QByteArray() << false;
    QTest::newRow("gif") << "foto.gif" << QByteArray("GIF") << false;
}

void TestArticles::photoIsCheckedBeforeStoring()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, format);
    QFETCH(bool, taken);
    TestDatabase t;
    addArticle(t.dm.DB, "111");
    const QString path = TestDatabase::scratchFolder() + u'/' + file;
    QFile::remove(path);
    QImage blue(30, 30, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    if (format.isEmpty() || !blue.save(path, format)) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(format.isEmpty() ? "CODIGO;PRECIO\n" : "GIF89a\x01\x00\x01\x00");
    }
    TFART w(t.dm.DB);
    w.show();
    QString shown;
    if (!taken)
        answerNextBox("OK", &shown);
    w.cargarFoto(path);
    QCOMPARE(w.records().editing(), taken);
    QCOMPARE(w.img->pixmap().isNull(), !taken);
    if (!taken) {
        QCOMPARE(shown, path + " no es una imagen .bmp, .jpg o .png que se pueda mostrar.");
        return;
    }
    // Not stored until the article is saved.
    QVERIFY(scalar(t.dm.DB, "SELECT FOTO FROM ARTICULOS").isNull());
    click(w.navigator, RecordNavigator::Save);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(scalar(t.dm.DB, "SELECT FOTO FROM ARTICULOS").toByteArray(), f.readAll());
}

void TestArticles::categoriesEditedInPlace()
{
    TestDatabase t;
    TF_rubros w(t.dm.DB);
    w.show();
    QCOMPARE(w.DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QString("Nº"));
    QSignalSpy changed(&w, &TF_rubros::rubrosChanged);
    click(w.navigator, RecordNavigator::Insert);
    const QModelIndex name = w.DBGrid1->model()->index(1, 1);
    w.DBGrid1->setCurrentIndex(name);
    w.DBGrid1->edit(name);
    QApplication::processEvents();
    auto *editor = w.DBGrid1->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, "LACTEOS");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the grid commits the editor's text queued
    QCOMPARE(w.records().value("RUBRO").toString(), QString("LACTEOS"));
    click(w.navigator, RecordNavigator::Save);
    QCOMPARE(scalar(t.dm.DB, "SELECT RUBRO FROM RUBRO WHERE ID = 2").toString(), QString("LACTEOS"));
    QVERIFY(changed.size() >= 1);
    shoot(&w, "categories");
}

QTEST_MAIN(TestArticles)
#include "test_articles.moc"
