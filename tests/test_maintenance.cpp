/*
 * Drives the maintenance windows (customers, company, users, about box) the way a user would, then
 * checks both the widgets and the rows they leave in the database. Every test except aboutBox
 * builds its own TestDatabase, so rows added in one test are not seen by another. A
 * RecordNavigator moves, edits and saves through the shown record. Its enabled buttons are read as
 * a string of 0s and 1s in the button order noted in navigatorFollowsTheRow. Message boxes are
 * answered by answerNextBox, which must be armed before the click that raises the box, because the
 * box blocks until it is answered.
 */
#include "CustomersWindow.h"
#include "DocumentPrinter.h"
#include "FiscalBoxes.h"
#include "PdfText.h"
#include "Sql.h"
#include "TAboutBox.h"
#include "TFempre.h"
#include "TFuser.h"
#include "TestDatabase.h"
#include "WindowDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using testdb::addCustomer;
using testdb::run;
using testdb::scalar;

using windowdriver::answerNextBox;
using windowdriver::child;
using windowdriver::click;
using windowdriver::enabled;
using windowdriver::navigatorOf;
using windowdriver::typeInto;

// QTest runs each private slot as one test, and each slot ending in _data feeds rows to the test
// of the same name.
class TestMaintenance : public QObject
{
    Q_OBJECT

private slots:
    void navigatorFollowsTheRow();
    void deleteAsksFirst();
    void leavingWhileEditingAsks_data();
    void leavingWhileEditingAsks();
    void usersWindowPasswords();
    void customersWindow();
    void customersWindowShowsEachRowsOwn_data();
    void customersWindowShowsEachRowsOwn();
    void companyEditReachesTheNextTicket();
    void aboutBox();
};

void TestMaintenance::navigatorFollowsTheRow()
{
    TestDatabase t;
    addCustomer(t.dm.DB, {2, "ZAPATA"});
    CustomersWindow c(t.dm.DB);
    TFclientes &w = c.w;
    w.show();
    RecordNavigator *n = navigatorOf(&w);
    auto *apellidos = w.findChild<QLineEdit *>("EAPELLIDOS");
    QVERIFY(apellidos);
    // The window opens on the row the test database already holds, customer 1, before ZAPATA (id
    // 2).
    QCOMPARE(apellidos->text(), QString("CONSUMIDOR FINAL"));
    QCOMPARE(n->button(RecordNavigator::Insert)->toolTip(), QString("Insertar registro"));
    // first previous next last insert delete edit save cancel refresh
    QCOMPARE(enabled(n), QString("0011111001"));
    click(n, RecordNavigator::Last);
    QCOMPARE(apellidos->text(), QString("ZAPATA"));
    // On the last row, next and last go off and first and previous come on.
    QCOMPARE(enabled(n), QString("1100111001"));
    typeInto(apellidos, "ZAPATA RUIZ");
    // Typing starts an edit: next, last, insert, delete, edit and refresh go off, save and cancel
    // come on, and first and previous stay on.
    QCOMPARE(enabled(n), QString("1100000110"));
    // The search box is locked during an edit so the row under the form cannot change.
    QVERIFY(!child<QLineEdit>(&w, "Ebusca")->isEnabled());
    click(n, RecordNavigator::Cancel);
    QCOMPARE(apellidos->text(), QString("ZAPATA"));
    typeInto(apellidos, "ZAPATA RUIZ");
    click(n, RecordNavigator::Save);
    QCOMPARE(scalar(t.dm.DB, "SELECT APELLIDOS FROM CLIENTES WHERE ID = 2").toString(),
             QString("ZAPATA RUIZ"));
    QCOMPARE(enabled(n), QString("1100111001"));
    // A row stored elsewhere shows after "refresh".
    addCustomer(t.dm.DB, {3, "ÁLVAREZ"});
    click(n, RecordNavigator::Refresh);
    // Refresh rereads the rows but stays on the current one instead of jumping.
    QCOMPARE(apellidos->text(), QString("ZAPATA RUIZ"));
    click(n, RecordNavigator::First);
    // The order is by surname: ÁLVAREZ (id 3) comes before CONSUMIDOR FINAL (id 1), so First now
    // shows it.
    QCOMPARE(apellidos->text(), QString("ÁLVAREZ"));
}

void TestMaintenance::deleteAsksFirst()
{
    TestDatabase t;
    addCustomer(t.dm.DB, {2, "ZAPATA"});
    CustomersWindow c(t.dm.DB);
    TFclientes &w = c.w;
    w.show();
    // Moves the model itself to the last row, ZAPATA, without clicking.
    navigatorOf(&w)->model().last();
    QString shown;
    answerNextBox("&No", &shown);
    click(navigatorOf(&w), RecordNavigator::Delete);
    QCOMPARE(shown, QString("¿Eliminar el registro?"));
    // Answering No keeps both rows.
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM CLIENTES").toInt(), 2);
    answerNextBox("&Si", &shown);
    click(navigatorOf(&w), RecordNavigator::Delete);
    // Answering Si removes ZAPATA, leaving only customer 1 as the current row.
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM CLIENTES").toInt(), 1);
    // Customer 1 stays, and the refusal is told.
    answerNextBox("&Si", &shown);
    QString refusal;
    // answerNextBox answers a single box. A zero-delay timer arms the answer for the second box,
    // the refusal, once an event loop runs after the confirmation.
    QTimer::singleShot(0, [&] { answerNextBox("OK", &refusal); });
    click(navigatorOf(&w), RecordNavigator::Delete);
    QVERIFY2(refusal.startsWith("El cliente 1"), qPrintable(refusal));
    // The refused delete leaves customer 1 in place.
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM CLIENTES").toInt(), 1);
}

void TestMaintenance::leavingWhileEditingAsks_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("stored");
    // Answering Si keeps the typed name, and answering No keeps the stored one.
    QTest::newRow("save") << "&Si"
                          << "KIOSCO";
    QTest::newRow("drop") << "&No"
                          << "MI COMERCIO";
}

void TestMaintenance::leavingWhileEditingAsks()
{
    QFETCH(QString, answer);
    QFETCH(QString, stored);
    TestDatabase t;
    TFempre w(t.dm.DB);
    w.show();
    typeInto(w.findChild<QLineEdit *>("ENOMBRE"), "KIOSCO");
    QString shown;
    answerNextBox(answer, &shown);
    // Leaving with an unsaved edit asks whether to save, and the window closes whichever way it is
    // answered.
    QTest::mouseClick(child<QPushButton>(&w, "Btn_salir"), Qt::LeftButton);
    QCOMPARE(shown, QString("¿Guardar los cambios del registro?"));
    QVERIFY(!w.isVisible());
    QCOMPARE(scalar(t.dm.DB, "SELECT NOMBRE FROM EMPRESA").toString(), stored);
    w.show();
    // Shown again, the form holds what the database holds, not what was typed before leaving.
    QCOMPARE(w.findChild<QLineEdit *>("ENOMBRE")->text(), stored);
}

void TestMaintenance::usersWindowPasswords()
{
    TestDatabase t;
    // The logged-in user the window is opened for.
    const Usuario adm{1, "ADM", "ADMINISTRADOR"};
    TFuser w(t.dm.DB, adm);
    w.show();
    QCOMPARE(w.windowTitle(), QString("Acceso al sistema"));
    QCOMPARE(child<QLineEdit>(&w, "ECLAVE")->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QLineEdit>(&w, "EREPETIR")->echoMode(), QLineEdit::Password);
    QVERIFY(child<QLineEdit>(&w, "ECLAVE")->text().isEmpty());
    auto *tipo = w.findChild<QComboBox *>("CTIPO");
    QVERIFY(tipo && tipo->isEditable());
    // The type box starts on the current row's type, the administrator's.
    QCOMPARE(tipo->currentText(), QString("ADMINISTRADOR"));

    click(navigatorOf(&w), RecordNavigator::Insert);
    QTest::keyClicks(w.findChild<QLineEdit *>("ENOMBRE"), "luisa");
    tipo->setCurrentText("VENDEDOR");
    QTest::keyClicks(child<QLineEdit>(&w, "ECLAVE"), "caja-1");
    QTest::keyClicks(child<QLineEdit>(&w, "EREPETIR"), "caja-2");
    QString shown;
    answerNextBox("OK", &shown);
    // Key and repetition differ ("caja-1" against "caja-2"), so saving is refused and the window
    // stays in Insert.
    click(navigatorOf(&w), RecordNavigator::Save);
    QCOMPARE(shown, QString("La clave y su repetición no coinciden."));
    QCOMPARE(navigatorOf(&w)->model().state(), RecordModel::State::Insert);
    typeInto(child<QLineEdit>(&w, "EREPETIR"), "caja-1");
    click(navigatorOf(&w), RecordNavigator::Save);
    QCOMPARE(navigatorOf(&w)->model().state(), RecordModel::State::Browse);
    // After a save, both password boxes are emptied.
    QVERIFY(child<QLineEdit>(&w, "ECLAVE")->text().isEmpty());
    QVERIFY(child<QLineEdit>(&w, "EREPETIR")->text().isEmpty());
    // The name typed as "luisa" is stored upper-cased.
    QCOMPARE(w.findChild<QLineEdit *>("ENOMBRE")->text(), QString("LUISA"));
    // The stored key checks against the typed one.
    QVERIFY(login::check(t.dm.DB, "LUISA", "caja-1"));

    // Nothing typed on one row is carried to the next.
    click(navigatorOf(&w), RecordNavigator::First);
    // A key typed on the first row and then cancelled is dropped from the box and not stored:
    // ADM's existing key still checks.
    QTest::keyClicks(child<QLineEdit>(&w, "ECLAVE"), "x");
    click(navigatorOf(&w), RecordNavigator::Cancel);
    QVERIFY(child<QLineEdit>(&w, "ECLAVE")->text().isEmpty());
    QVERIFY(login::check(t.dm.DB, "ADM", "958"));
}

void TestMaintenance::customersWindow()
{
    TestDatabase t;
    addCustomer(t.dm.DB, {2, "PÉREZ", "ANA", "27111"});
    addCustomer(t.dm.DB, {3, "GÓMEZ", "LUIS", "20999"});
    CustomersWindow c(t.dm.DB);
    TFclientes &w = c.w;
    w.show();
    QCOMPARE(w.windowTitle(), QString("Clientes"));
    // No price-list field is shown in this window.
    QVERIFY(!w.findChild<QWidget *>("ELISTA_PRE"));
    // The document and the VAT condition once, in "Datos fiscales", and no column's name shown.
    for (const char *former : {"CTIPODOC", "ENUMDOC", "CTIPO_RESPONSABLE"})
        QVERIFY2(!w.findChild<QWidget *>(former), former);
    // The fiscal fields sit in exactly one group box.
    QCOMPARE(w.findChildren<QGroupBox *>("DatosFiscales").size(), 1);
    QStringList captions;
    for (const QLabel *l : w.findChildren<QLabel *>())
        captions << l->text();
    // Joins every label's text so that no column name can appear in any caption.
    for (const char *internal : {"TIPO_RESPONSABLE", "NUMDOC", "TIPODOC"})
        QVERIFY2(!captions.join('|').contains(internal), qPrintable(captions.join('|')));
    auto *lista = child<QTableView>(&w, "lista");
    QStringList headers;
    // Only columns left visible count as headers.
    for (int c = 0; c < lista->model()->columnCount(); ++c) {
        if (!lista->isColumnHidden(c))
            headers << lista->model()->headerData(c, Qt::Horizontal).toString();
    }
    // The test database's customer and the two added give three rows.
    QCOMPARE(headers, (QStringList{"Nº", "Nombres", "Apellidos", "Documento"}));
    auto *busca = child<QLineEdit>(&w, "Ebusca");
    QCOMPARE(lista->model()->rowCount(), 3);

    // The search matches document numbers too: "2099" finds only GÓMEZ, whose document is 20999.
    // The filter applies later, hence QTRY.
    QTest::keyClicks(busca, "2099");
    QTRY_COMPARE(lista->model()->rowCount(), 1);
    // The single match becomes the row on the form.
    QCOMPARE(w.findChild<QLineEdit *>("EAPELLIDOS")->text(), QString("GÓMEZ"));
    busca->clear();
    QTRY_COMPARE(lista->model()->rowCount(), 3);
    // Rows are in surname order: CONSUMIDOR FINAL, GÓMEZ, PÉREZ, so row 2 is PÉREZ.
    lista->selectRow(2);
    QCOMPARE(w.findChild<QLineEdit *>("EAPELLIDOS")->text(), QString("PÉREZ"));

    click(navigatorOf(&w), RecordNavigator::Insert);
    QTest::keyClicks(w.findChild<QLineEdit *>("ENOMBRES"), "SIN APELLIDO");
    QString shown;
    answerNextBox("OK", &shown);
    // Saving a customer without a surname is refused: the window stays in Insert with the typed
    // names kept, and no row is added.
    click(navigatorOf(&w), RecordNavigator::Save);
    QCOMPARE(shown, QString("Ingrese el apellido del cliente"));
    QCOMPARE(navigatorOf(&w)->model().state(), RecordModel::State::Insert);
    QCOMPARE(w.findChild<QLineEdit *>("ENOMBRES")->text(), QString("SIN APELLIDO"));
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM CLIENTES").toInt(), 3);
}

// A value saved for one customer is not shown for the next, whose column holds none, and saving
// that one does not store it there.
void TestMaintenance::customersWindowShowsEachRowsOwn_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // stored is the column's text once cast to VARCHAR, so 50000 reads back as 50000.00 and the
    // fiscal number loses its dashes.
    QTest::newRow("credit limit") << "ELIMITE_CREDITO"
                                  << "LIMITE_CREDITO"
                                  << "50000"
                                  << "50000.00";
    QTest::newRow("address") << "EDOMICILIO"
                             << "DOMICILIO"
                             << "CALLE 1"
                             << "CALLE 1";
    QTest::newRow("fiscal number") << "EDOC_NRO"
                                   << "DOC_NRO"
                                   << "20-11111111-2"
                                   << "20111111112";
}

void TestMaintenance::customersWindowShowsEachRowsOwn()
{
    QFETCH(QString, box);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TestDatabase t;
    addCustomer(t.dm.DB, {2, "PÉREZ", "ANA"});
    CustomersWindow c(t.dm.DB);
    TFclientes &w = c.w;
    // Shown on screen so that the screenshot taken below has something to capture.
    windowdriver::showOnScreen(&w);
    RecordNavigator *n = navigatorOf(&w);
    // COALESCE turns an empty column into 'NULL' so it cannot be confused with an empty string.
    // The column name is put into the SQL text, and the id is bound.
    const auto value = [&](int id) {
        return scalar(t.dm.DB,
                      QStringLiteral("SELECT COALESCE(CAST(%1 AS VARCHAR(60)), 'NULL') FROM "
                                     "CLIENTES WHERE ID = :id")
                          .arg(column),
                      {{":id", id}})
            .toString();
    };
    click(n, RecordNavigator::Last);
    QCOMPARE(child<QLineEdit>(&w, "EAPELLIDOS")->text(), QString("PÉREZ"));
    typeInto(child<QLineEdit>(&w, box), typed);
    // The fiscal number is saved along with a document type chosen in CDOC_TIPO.
    if (column == u"DOC_NRO")
        child<CodeChoice>(&w, "CDOC_TIPO")->setValue(80);
    click(n, RecordNavigator::Save);
    QCOMPARE(value(2), stored);

    click(n, RecordNavigator::First);
    QCOMPARE(child<QLineEdit>(&w, "EAPELLIDOS")->text(), QString("CONSUMIDOR FINAL"));
    QCOMPARE(child<QLineEdit>(&w, box)->text(), QString());
    // Saves a picture of the window, named after the data row.
    windowdriver::shoot(&w, QStringLiteral("clientes-") + QTest::currentDataTag());
    // Saved again, the final consumer keeps its own (none).
    typeInto(child<QLineEdit>(&w, "ETELEFONO"), "4444");
    click(n, RecordNavigator::Save);
    QCOMPARE(n->model().state(), RecordModel::State::Browse);
    // Customer 1 still has no value in the column after its own save.
    QCOMPARE(value(1), QString("NULL"));
}

void TestMaintenance::companyEditReachesTheNextTicket()
{
    TestDatabase t;
    // IDF is given as 0, and the row's real key is read back below as the largest IDF.
    run(t.dm.DB,
        "INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, ID_CLIENTE, LETRA, TOTAL, HORA, ID_OPERADOR) "
        "VALUES (0, 0, CURRENT_DATE, 1, 'C', 12.50, CURRENT_TIME, 1)");
    const int idf = scalar(t.dm.DB, "SELECT MAX(IDF) FROM DOCUMENTOS").toInt();
    TFempre w(t.dm.DB);
    w.show();
    QCOMPARE(w.windowTitle(), QString("Datos de la Empresa"));
    // The tooltips are listed in button order, the same order the loop indexes by.
    const QStringList hints{"Primer regístro",
                            "Regístro anterior",
                            "Siguiente regístro",
                            "Ultimo regístro",
                            "Nuevo",
                            "Eliminar actual",
                            "Modificar",
                            "Aceptar cambios",
                            "Cancelar cambios",
                            "Refrescar"};
    for (int b = 0; b < RecordNavigator::kButtons; ++b)
        QCOMPARE(navigatorOf(&w)->button(RecordNavigator::Button(b))->toolTip(), hints.at(b));
    // The company window keeps a single record, so Insert is off before and after a save.
    QVERIFY(!navigatorOf(&w)->button(RecordNavigator::Insert)->isEnabled());

    typeInto(w.findChild<QLineEdit *>("ENOMBRE"), "ALMACÉN DON TITO");
    typeInto(w.findChild<QLineEdit *>("EDIRECCION"), "BELGRANO 1234");
    click(navigatorOf(&w), RecordNavigator::Save);
    QVERIFY(!navigatorOf(&w)->button(RecordNavigator::Insert)->isEnabled());

    const QString pdf = TestDatabase::scratchFolder() + "/empresa.pdf";
    QFile::remove(pdf);
    reports::PrintHooks hooks;
    // Replaces the print dialog so the ticket goes straight into a PDF file without asking anyone.
    hooks.printDialog = [&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    // Prints the document inserted above with letter C. An empty error means it printed.
    const reports::PrintResult r = reports::ImprimirDocumento(t.dm.DB, "C", idf, nullptr, hooks);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("ALMACÉN DON TITO"), qPrintable(text));
    QVERIFY(text.contains("BELGRANO 1234"));
    // The saved name and address appear on the ticket, and the earlier name, MI COMERCIO, does
    // not.
    QVERIFY(!text.contains("MI COMERCIO"));
}

void TestMaintenance::aboutBox()
{
    TAboutBox box;
    windowdriver::showOnScreen(&box);
    QCOMPARE(box.windowTitle(), QString("Acerca de"));
    auto *name = box.findChild<QLabel *>("ProductName");
    QCOMPARE(name->text(), QString("Tarvo"));
    QVERIFY(name->font().bold());
    QCOMPARE(name->font().family(), QString("Times New Roman"));
    QCOMPARE(name->palette().color(QPalette::WindowText), QColor(Qt::darkBlue));
    QCOMPARE(box.findChild<QLabel *>("Version")->text(), QString("Versión: 1.0"));
    QVERIFY(!box.findChild<QLabel *>("ProgramIcon")->pixmap().isNull());
    QVERIFY(child<QPushButton>(&box, "OKButton")->isDefault());
    // Return presses the default OK button, which closes the box.
    QTest::keyClick(&box, Qt::Key_Return);
    QVERIFY(!box.isVisible());
}

QTEST_MAIN(TestMaintenance)
#include "test_maintenance.moc"
