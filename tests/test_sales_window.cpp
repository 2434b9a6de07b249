/*
 * Drives the TFventas sales window as a user would: it clicks the selection radio buttons, types
 * into the boxes and presses the report button, then checks the message box, preview, file dialog
 * or page count that follows. Those windows are modal, so the click does not return until they
 * close. Each test therefore sets up OnModal watchers before clicking, and the watchers inspect
 * and close whatever opens. SeededWindow and LongListing build the window over a fresh
 * TestDatabase. LongListing also holds back the preview's page count, so the preview can be
 * checked both while it counts and after. Screenshots go through windowdriver::shoot.
 */
#include "DocumentKinds.h"
#include "RadioGroup.h"
#include "ReportPreview.h"
#include "SalesChart.h"
#include "SalesFixture.h"
#include "SalesPages.h"
#include "TFventas.h"
#include "TestDatabase.h"
#include "WindowDriver.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

using namespace reports;
using namespace salesfixture;
using testdb::addUser;
using testdb::run;
using windowdriver::child;

namespace {

// While it lives, waits for a modal window of type W, runs check on it once and closes it.
template <class W>
class OnModal
{
public:
    // Must be constructed before the action that opens the window. That action blocks inside the
    // modal loop, and only this timer, firing within that loop, can look at the window and close
    // it.
    explicit OnModal(std::function<void(W *)> check)
        : m_check(std::move(check))
    {
        // Polls every 20 ms. A modal window of another type is ignored, so several watchers can
        // wait side by side for windows that open inside one another.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
                // The timer is stopped before check runs, so a check that waits or opens windows
                // of its own is not entered a second time.
                m_timer.stop();
                m_check(w);
                // Closing ends the modal loop, so the blocked click returns and the test can read
                // what check recorded.
                w->close();
            }
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
    std::function<void(W *)> m_check;
};

// Returns the text of the first label that starts with "Página", such as "Página 1 de …", or an
// empty string if there is none.
QString pageLabel(ReportPreview *p)
{
    for (QLabel *l : p->findChildren<QLabel *>()) {
        if (l->text().startsWith(QStringLiteral("Página")))
            return l->text();
    }
    return {};
}

// A command that no action carries reads as disabled.
bool enabled(ReportPreview *p, const QString &command)
{
    for (QAction *a : p->findChildren<QAction *>()) {
        if (a->text() == command)
            return a->isEnabled();
    }
    return false;
}

// Stays true while any connection whose name has the count's prefix is still registered.
bool countConnectionOpen()
{
    for (const QString &name : QSqlDatabase::connectionNames()) {
        if (name.startsWith(QStringLiteral("tarvo-cuenta-")))
            return true;
    }
    return false;
}

// The window on a listing of ANA of many pages, whose count waits for delay; and the pages
// of that listing counted at once, to compare.
struct LongListing
{
    explicit LongListing(std::chrono::milliseconds delay)
    {
        seedMany(t.dm.DB);
        w.setCountDelay(delay);
        w.show();
        // Button 1 is the operator selection.
        child<RadioGroup>(&w, "Ropciones")->button(1)->click();
        child<QComboBox>(&w, "vendedor")->setCurrentText(QStringLiteral("ANA"));
        // The listing loaded at once, and its page count, are what the counted preview must reach.
        whole = SalesReport(t.dm.DB).load(w.request(), nullptr);
        pages = int(prepareSalesReport(*whole, QImage(), nullptr)->pages.size());
    }

    // t comes before w because w is built from t.dm.DB and members are initialised in declaration
    // order.
    TestDatabase t;
    TFventas w{t.dm.DB};
    std::optional<SalesListing> whole;
    int pages = 0;
};

// The window over the seeded sales, shown on kDay, with a selection chosen (0 date, 1 operator,
// 2 category, 3 letter) and its text typed.
struct SeededWindow
{
    SeededWindow(int choice, const QString &typed)
    {
        seed(t.dm.DB);
        w.resize(900, 620);
        w.show();
        child<RadioGroup>(&w, "Ropciones")->button(choice)->click();
        child<QDateEdit>(&w, "FECH")->setDate(kDay);
        // Index 0, the date choice, has no combo box; its date is always set through FECH.
        QComboBox *boxes[] = {nullptr, child<QComboBox>(&w, "vendedor"),
                              child<QComboBox>(&w, "rubro"), child<QComboBox>(&w, "letradoc")};
        if (boxes[choice])
            boxes[choice]->setCurrentText(typed);
    }

    TestDatabase t;
    TFventas w{t.dm.DB};
};

} // namespace

class TestSalesWindow : public QObject
{
    Q_OBJECT

private slots:
    void boxesFollowTheChoice();
    void listsRefilledAtEveryShowing();
    void reportsProblems_data();
    void reportsProblems();
    void previewsEachSelection_data();
    void previewsEachSelection();
    void exportsFromThePreview();
    void firstPageWhileCountingThenClosed();
    void countArrivesInThePreview();
    void previewOfALostDatabase();
};

void TestSalesWindow::boxesFollowTheChoice()
{
    TestDatabase t;
    TFventas w(t.dm.DB);
    w.show();
    // Before any choice is made, the date box shows today, the letter box shows C and the date
    // selection is chosen.
    QCOMPARE(child<QDateEdit>(&w, "FECH")->date(), QDate::currentDate());
    QCOMPARE(child<QComboBox>(&w, "letradoc")->currentText(), QStringLiteral("C"));
    QCOMPARE(child<RadioGroup>(&w, "Ropciones")->itemIndex(), 0);
    const QList<QWidget *> boxes{child<QDateEdit>(&w, "FECH"), child<QComboBox>(&w, "vendedor"),
                                 child<QComboBox>(&w, "rubro"), child<QComboBox>(&w, "letradoc")};
    for (QWidget *box : boxes)
        QVERIFY(box->isEnabled());
    // desde stays disabled until the period box is ticked.
    QVERIFY(!child<QDateEdit>(&w, "desde")->isEnabled());
    // Choices are clicked out of order, so each box is checked after a change from a different
    // choice. Only the chosen selection's box is enabled.
    for (int choice : {2, 0, 3, 1}) {
        child<RadioGroup>(&w, "Ropciones")->button(choice)->click();
        for (int i = 0; i < boxes.size(); ++i)
            QCOMPARE(boxes[i]->isEnabled(), i == choice);
    }
    child<QCheckBox>(&w, "periodo")->click();
    QVERIFY(child<QDateEdit>(&w, "desde")->isEnabled()
            && child<QDateEdit>(&w, "hasta")->isEnabled());
}

void TestSalesWindow::listsRefilledAtEveryShowing()
{
    TestDatabase t;
    seed(t.dm.DB);
    // ANA is added again under a new id, and the list still names her once.
    addUser(t.dm.DB, {4, "ANA"});
    TFventas w(t.dm.DB);
    auto items = [](QComboBox *box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    w.show();
    QCOMPARE(items(child<QComboBox>(&w, "vendedor")), QStringList({"ADM", "ANA", "BETO"}));
    QCOMPARE(items(child<QComboBox>(&w, "rubro")), QStringList({"VARIOS", "BEBIDAS", "ALMACÉN"}));
    w.hide();
    addUser(t.dm.DB, {5, "CARLA"});
    // Showing the window again reloads the lists. CARLA, added while it was hidden, appears and
    // becomes the current operator.
    w.show();
    QCOMPARE(items(child<QComboBox>(&w, "vendedor")), QStringList({"ADM", "ANA", "BETO", "CARLA"}));
    QCOMPARE(child<QComboBox>(&w, "vendedor")->currentText(), QStringLiteral("CARLA"));
    QCOMPARE(items(child<QComboBox>(&w, "rubro")), QStringList({"VARIOS", "BEBIDAS", "ALMACÉN"}));
    // The letter box offers exactly the table's letters, in table order.
    QCOMPARE(items(child<QComboBox>(&w, "letradoc")), documentKindTable::letters());
}

void TestSalesWindow::reportsProblems_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("closeDatabase");
    QTest::addColumn<QString>("message");
    QTest::newRow("category not there")
        << 2 << "PANADERIA" << false << "El rubro ingresado no existe";
    QTest::newRow("operator nobody has")
        << 1 << "NADIE" << false << "No hay ningún operador con el nombre «NADIE».";
    // With the database closed, the date report shows a read failure. Only the start of the
    // message is compared.
    QTest::newRow("database gone") << 0 << "" << true << "No se pudo leer el informe.";
}

void TestSalesWindow::reportsProblems()
{
    QFETCH(int, choice);
    QFETCH(QString, typed);
    QFETCH(bool, closeDatabase);
    QFETCH(QString, message);
    SeededWindow seeded(choice, typed);
    TFventas &w = seeded.w;
    if (closeDatabase)
        seeded.t.dm.close();
    QString shown;
    bool preview = false;
    // Both watchers run during the click: the message box records its text, and a preview that
    // opened would set preview.
    const OnModal<QMessageBox> answer([&](QMessageBox *box) { shown = box->text(); });
    const OnModal<ReportPreview> watch([&](ReportPreview *) { preview = true; });
    child<QPushButton>(&w, "BTN_mostrar_informe")->click();
    QVERIFY2(shown.startsWith(message), qPrintable(shown));
    QVERIFY(!preview);
}

void TestSalesWindow::previewsEachSelection_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("shows"); // the preview's title and the file name it proposes
    // The date report has the listing page and the summary page; each of the others has one page.
    QTest::newRow("fecha") << 0 << "" << 2
                           << "Vista previa: Ventas por fecha|Ventas por fecha 14-03-2026.pdf";
    QTest::newRow("vendedor") << 1 << "ANA" << 1
                              << "Vista previa: Ventas por vendedor|Ventas por vendedor ANA.pdf";
    QTest::newRow("rubro") << 2 << "ALMACÉN" << 1
                           << "Vista previa: Ventas por rubro|Ventas por rubro ALMACÉN.pdf";
    QTest::newRow("letra")
        << 3 << "NC" << 1
        << "Vista previa: Ventas por tipo de documento|Ventas por tipo de documento NC.pdf";
}

void TestSalesWindow::previewsEachSelection()
{
    QFETCH(int, choice);
    QFETCH(QString, typed);
    QFETCH(int, pages);
    QFETCH(QString, shows);
    SeededWindow seeded(choice, typed);
    TFventas &w = seeded.w;
    QStringList commands;
    int shownPages = 0;
    QString shown;
    const OnModal<ReportPreview> look([&](ReportPreview *p) {
        // Waits for the background count to end before reading the page count.
        QTRY_VERIFY(!p->counting());
        shownPages = p->pageCount();
        shown = p->windowTitle() + u'|' + proposedFileName(p->subject());
        for (QAction *a : p->findChildren<QAction *>())
            commands << a->text();
        p->resize(1400, 1000);
        windowdriver::shoot(p, QStringLiteral("vista-%1").arg(QTest::currentDataTag()));
        // Only a report with more than one page gets a shot of its second page, the summary.
        if (pages > 1) {
            p->goToPage(2);
            windowdriver::shoot(p, QStringLiteral("vista-%1-resumen").arg(QTest::currentDataTag()));
        }
    });
    child<QPushButton>(&w, "BTN_mostrar_informe")->click();
    QCOMPARE(shownPages, pages);
    QCOMPARE(shown, shows);
    QVERIFY(commands.contains("Exportar a Excel"));
    QVERIFY(commands.contains("Imprimir"));
    QCOMPARE(w.lastListing()->subtitle.isEmpty(), false);
    // The chart of the day shows in the window after a date report only.
    QCOMPARE(child<SalesChartView>(&w, "grafico")->isVisible(), choice == 0);
    windowdriver::shoot(&w, QStringLiteral("ventana-%1").arg(QTest::currentDataTag()));
}

void TestSalesWindow::exportsFromThePreview()
{
    TestDatabase t;
    seed(t.dm.DB);
    TFventas w(t.dm.DB);
    w.show();
    // The default date selection, set to kDay.
    child<QDateEdit>(&w, "FECH")->setDate(kDay);
    const QString path = QDir(TestDatabase::scratchFolder()).filePath("cierre.xlsx");
    QString proposed, told;
    // The three watchers nest: the preview triggers the export, the export opens the file dialog,
    // and the message box follows.
    const OnModal<QFileDialog> save([&](QFileDialog *d) {
        proposed = d->selectedFiles().value(0);
        // Typed into the name box, as a user does: the dialog reads the box when accepted.
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(path);
        static_cast<QDialog *>(d)->accept(); // public as a dialog
    });
    const OnModal<QMessageBox> answer([&](QMessageBox *box) { told = box->text(); });
    const OnModal<ReportPreview> preview([&](ReportPreview *p) {
        for (QAction *a : p->findChildren<QAction *>()) {
            if (a->text() == "Exportar a Excel")
                a->trigger();
        }
    });
    child<QPushButton>(&w, "BTN_mostrar_informe")->click();
    // The proposed file name carries the day as year, month and day.
    QVERIFY2(proposed.endsWith("/ventas-2026-03-14.xlsx"), qPrintable(proposed));
    QCOMPARE(told, QString("El informe se guardó en «%1».").arg(QDir::toNativeSeparators(path)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(2) == "PK"); // an .xlsx is a zip archive
}

// With the count held back, page 1 shows from the first rows read; the pages beyond it, the
// total's commands and the export wait. Closing then stops the count and its connection.
void TestSalesWindow::firstPageWhileCountingThenClosed()
{
    // A five-minute delay keeps the count pending for the whole check.
    LongListing l(std::chrono::minutes(5));
    QString label;
    int pages = 0;
    bool counting = false, excel = true, print = true, last = true;
    const OnModal<ReportPreview> look([&](ReportPreview *p) {
        counting = p->counting();
        pages = p->pageCount();
        // Asking for a page far past the end lands on the last page read so far, which the label
        // then names.
        p->goToPage(99);
        label = pageLabel(p);
        excel = enabled(p, "Exportar a Excel");
        print = enabled(p, "Imprimir");
        last = enabled(p, "Última");
        p->resize(1400, 1000);
        windowdriver::shoot(p, QStringLiteral("vista-contando"));
    });
    QElapsedTimer shown;
    shown.start();
    child<QPushButton>(&l.w, "BTN_mostrar_informe")->click();
    QVERIFY(counting);
    // The pages the first rows read fill, and no further.
    QVERIFY(pages >= 1 && pages < l.pages);
    QCOMPARE(label, QStringLiteral("Página %1 de …").arg(pages));
    QVERIFY(!excel && !print && !last);
    // The listing the window keeps is still not counted when the preview closes.
    QVERIFY(!l.w.lastListing()->counted);
    // The worker saw the cancel during its wait, well before the five minutes.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
    QVERIFY(shown.elapsed() < 60000);
    // The cancelled count has also dropped its database connection.
    QVERIFY(!countConnectionOpen());
}

// The count comes while the preview is open: the real page count, the total, the export.
void TestSalesWindow::countArrivesInThePreview()
{
    // 300 ms lets the preview open first and then receive the count.
    LongListing l(std::chrono::milliseconds(300));
    // More than two pages, so the arriving count changes what the preview shows.
    QVERIFY(l.pages > 2);
    QString before, after;
    int pages = 0;
    bool excel = false;
    const OnModal<ReportPreview> look([&](ReportPreview *p) {
        before = pageLabel(p);
        // Waits up to 20 s inside the modal loop for the count to arrive.
        QTRY_VERIFY_WITH_TIMEOUT(!p->counting(), 20000);
        pages = p->pageCount();
        p->goToPage(pages);
        after = pageLabel(p);
        excel = enabled(p, "Exportar a Excel");
    });
    child<QPushButton>(&l.w, "BTN_mostrar_informe")->click();
    QCOMPARE(before, QStringLiteral("Página 1 de …"));
    QCOMPARE(pages, l.pages);
    QCOMPARE(after, QStringLiteral("Página %1 de %1").arg(pages));
    QVERIFY(excel);
    const SalesListing &shown = *l.w.lastListing();
    QVERIFY(shown.counted);
    // The counted line count and total match the listing loaded at once.
    QCOMPARE(shown.lineCount, l.whole->lineCount);
    QCOMPARE(shown.total, l.whole->total);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
    QVERIFY(!countConnectionOpen());
}

void TestSalesWindow::previewOfALostDatabase()
{
    const LostDatabase lost;
    QVERIFY(lost.pages);
    // Gone while the preview is open: the page is still shown, saying why.
    ReportPreview preview(*lost.pages);
    preview.show();
    // grab draws the page, and a non-null image shows that drawing it did not fail.
    QVERIFY(!preview.grab().isNull());
}

QTEST_MAIN(TestSalesWindow)
#include "test_sales_window.moc"
