/*
 * Tests drive the ticket designer with simulated mouse and key events, save the design, then print
 * a stored sample ticket to a PDF and check its extracted text. The saved design lives in the file
 * at savedTicketPath(). documentTemplate(kTicketTemplate) reads it back as a restart would, and
 * printing uses it in place of the built-in ticket. Each test stores its own sample document in a
 * fresh TestDatabase. cleanup deletes the saved file so no design carries over into the next test.
 */
#include "DocumentFixture.h"
#include "DocumentPrinter.h"
#include "PdfText.h"
#include "PrintFixture.h"
#include "SaleDocument.h"
#include "Templates.h"
#include "TestDatabase.h"
#include "TicketDesigner.h"

#include <QFile>
#include <QGraphicsView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QtTest>

using namespace reports;
using namespace documentfixture;
using namespace printfixture;

namespace {

// Presses the left button at from, moves with it held to to, and lets go.
void drag(QWidget *widget, QPoint from, QPoint to)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    // The move names no button that changes state, but it carries Qt::LeftButton among the held
    // buttons, so the view treats it as a drag rather than a hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(widget->mapToGlobal(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

// Retypes the ticket's "TOTAL" as "TOTAL A PAGAR" in the designer's property box.
ObjectRef retypeTotal(TicketDesigner &designer)
{
    const ObjectRef total = findObject(designer.editor().layout(), "TOTAL");
    designer.select(total);
    // "texto" is the object name of the property box's text field. selectAll makes the typed words
    // replace the caption instead of adding to it.
    auto *text = designer.findChild<QLineEdit *>("texto");
    text->selectAll();
    QTest::keyClicks(text, "TOTAL A PAGAR");
    // Return commits the edit to the object; the test then reads the object's text from the
    // editor.
    QTest::keyClick(text, Qt::Key_Return);
    return total;
}

} // namespace

// The ticket designer: moving, retyping and inserting objects, and saving the design.
class TestTicketDesigner : public QObject
{
    Q_OBJECT

private slots:
    void redesignedTicketPrintsAndSurvivesRestart();
    void insertedFieldPrints();
    void unreadableSavedTicketFallsBack();
    void designSavedBeforePaymentsPrintsThem();
    void cleanup();
};

void TestTicketDesigner::redesignedTicketPrintsAndSurvivesRestart()
{
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, "C");
    // When printing succeeds this returns the PDF's text, otherwise the error text, so a failed
    // print shows up in a failed contains check.
    auto printTicket = [&](const QString &name) {
        const QString pdf = scratchPdf(name);
        const PrintResult r = ImprimirDocumento(t.dm.DB, "C", idf, nullptr, pdfHooks(pdf));
        return r.outcome == PrintOutcome::Printed ? pdfText(pdf) : r.error;
    };

    TicketDesigner designer(builtInTicket());
    designer.resize(1000, 900);
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    QWidget *viewport = designer.view()->viewport();

    // Drag "Nº Ticket:" 10 mm to the left, then narrow it by 5 mm with its corner handle.
    const ObjectRef caption = findObject(designer.editor().layout(), "Nº Ticket:");
    const QRectF before = designer.editor().object(caption)->rect;
    // Object rects are in millimetres and drags are in viewport pixels; this factor converts one
    // into the other, truncated to whole pixels by int().
    const double px = TicketDesigner::kPixelsPerMm;
    QPoint from = designer.viewportRect(caption).center();
    drag(viewport, from, from - QPoint(int(10 * px), 0));
    QCOMPARE(designer.selection(), caption);
    QCOMPARE(designer.editor().object(caption)->rect, before.translated(-10, 0));
    // Two pixels inside the bottom-right corner, so the press lands on the resize handle rather
    // than the object's body and resizes it instead of moving it.
    from = designer.viewportRect(caption).bottomRight() - QPoint(2, 2);
    drag(viewport, from, from - QPoint(int(5 * px), 0));
    QCOMPARE(designer.editor().object(caption)->rect.width(), before.width() - 5);

    // Retype the total's caption in the property box.
    const ObjectRef total = retypeTotal(designer);
    QCOMPARE(designer.editor().object(total)->text, QStringLiteral("TOTAL A PAGAR"));
    QVERIFY(designer.save());
    QVERIFY(QFile::exists(savedTicketPath()));

    QVERIFY(printTicket("redesigned").contains("TOTAL A PAGAR"));

    // A restart reads the saved design back.
    const auto reloaded = documentTemplate(kTicketTemplate, nullptr);
    QVERIFY(reloaded);
    QCOMPARE(*reloaded, designer.editor().layout());
    QCOMPARE(reloaded->bands[caption.band].objects[caption.object].rect.x(), before.x() - 10);

    // Back to the built-in design: the file goes, the ticket prints as shipped.
    designer.restoreBuiltIn();
    QVERIFY(designer.save());
    QVERIFY(!QFile::exists(savedTicketPath()));
    const QString shipped = printTicket("shipped");
    QVERIFY2(shipped.contains("TOTAL") && !shipped.contains("TOTAL A PAGAR"), qPrintable(shipped));
}

void TestTicketDesigner::insertedFieldPrints()
{
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, "C");
    TicketDesigner designer(builtInTicket());
    // The selected object decides the band that the inserted field goes into.
    designer.select(findObject(designer.editor().layout(), "[frxEMPRESA.DIRECCION]"));
    auto *fields = designer.findChild<QTreeWidget *>("campos");
    const auto found = fields->findItems("NUMDOC", Qt::MatchRecursive);
    // NUMDOC can appear under more than one dataset in the field tree, so only the match whose
    // parent is the customer set is taken.
    const auto customer = std::find_if(found.begin(), found.end(), [](QTreeWidgetItem *i) {
        return i->parent() && i->parent()->text(0) == kCustomerSet;
    });
    QVERIFY(customer != found.end());
    fields->setCurrentItem(*customer);
    designer.insertChosenField();
    const ObjectRef inserted = designer.selection();
    QCOMPARE(inserted.band, 1); // the page header, where the chosen object was
    QCOMPARE(designer.editor().object(inserted)->displayText(), "[frxDBDataset2.NUMDOC]");
    QVERIFY(designer.save());

    const QString pdf = scratchPdf("inserted");
    QCOMPARE(ImprimirDocumento(t.dm.DB, "C", idf, nullptr, pdfHooks(pdf)).outcome,
             PrintOutcome::Printed);
    // The inserted field prints the number stored for the sample document's customer.
    QVERIFY(pdfText(pdf).contains("20123456"));
}

void TestTicketDesigner::unreadableSavedTicketFallsBack()
{
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, "C");
    QFile file(savedTicketPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Truncated JSON. The expected warning must be registered before the print so the test does
    // not fail on it, and printing falls back to the built-in ticket.
    file.write("{ \"bands\": [");
    file.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("El diseño no es un documento JSON"));
    const QString pdf = scratchPdf("fallback");
    QCOMPARE(ImprimirDocumento(t.dm.DB, "C", idf, nullptr, pdfHooks(pdf)).outcome,
             PrintOutcome::Printed);
    QVERIFY(pdfText(pdf).contains("3950,99"));
}

// A shop's design saved before tickets said how they were paid still prints, and gets the
// built-in bands that say it (payments, change, customer) right after its total.
void TestTicketDesigner::designSavedBeforePaymentsPrintsThem()
{
    TestDatabase t;
    const int idf = storeSample(t.dm.DB, "C");
    // Two payments of 2000 each with 49.01 change make 4000 − 49.01 = 3950.99, the sample's total
    // seen in the expected text.
    testdb::run(t.dm.DB,
                "INSERT INTO PAGOS (ID, IDF, ID_MEDIO, IMPORTE, CUOTAS) VALUES (0, :f, 3, 2000, 6)",
                {{":f", idf}});
    testdb::run(t.dm.DB, "INSERT INTO PAGOS (ID, IDF, ID_MEDIO, IMPORTE) VALUES (0, :f, 1, 2000)",
                {{":f", idf}});
    testdb::run(t.dm.DB, "UPDATE DOCUMENTOS SET VUELTO = 49.01 WHERE IDF = :f", {{":f", idf}});
    QFile saved(savedTicketPath());
    QVERIFY(saved.open(QIODevice::WriteOnly));
    saved.write(R"({"name": "frxReport1",
        "page": {"width": 100, "height": 279.4, "margins": [3, 10, 3, 10]},
        "bands": [
          {"type": "reportSummary", "height": 9, "objects": [
            {"kind": "text", "rect": [0, 0, 90, 8], "text": "TOTAL [frxultdoc.TOTAL]"}]},
          {"type": "reportSummary", "height": 9, "objects": [
            {"kind": "text", "rect": [0, 0, 90, 8], "text": "GRACIAS POR SU COMPRA"}]}]})");
    saved.close();

    // The saved file holds only two summary bands. The loaded layout keeps them first and last,
    // and the added payment bands show between them only in the printed text.
    const auto layout = documentTemplate(kTicketTemplate, nullptr);
    QVERIFY(layout);
    QCOMPARE(layout->bands.first().objects.first().text, QString("TOTAL [frxultdoc.TOTAL]"));
    QCOMPARE(layout->bands.last().objects.first().text, QString("GRACIAS POR SU COMPRA"));
    const QString pdf = scratchPdf("saved-before-payments");
    QCOMPARE(ImprimirDocumento(t.dm.DB, "C", idf, nullptr, pdfHooks(pdf)).outcome,
             PrintOutcome::Printed);
    // simplified() folds line breaks and runs of spaces into single spaces, so the whole ticket
    // compares as one line in print order.
    QCOMPARE(pdfText(pdf).simplified(),
             QString("TOTAL 3950,99 Forma de pago: Tarjeta de crédito (6 cuotas) 2000,00 "
                     "Efectivo 2000,00 Su vuelto 49,01 Cliente: PÉREZ, JOSÉ "
                     "GRACIAS POR SU COMPRA"));
}

void TestTicketDesigner::cleanup()
{
    // Runs after every test function, so a saved design never reaches the next test.
    QFile::remove(savedTicketPath());
}

QTEST_MAIN(TestTicketDesigner)
#include "test_ticket_designer.moc"
