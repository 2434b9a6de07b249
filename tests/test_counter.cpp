#include "DbError.h"
#include "OpenSale.h"
#include "Payment.h"
#include "SaleCounter.h"
#include "SaleStore.h"
#include "Sql.h"
#include "TcobrarDlg.h"
#include "TestDatabase.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

using testdb::run;
using testdb::scalar;

namespace {

// Articles used by the cases: code, description, price, VAT rate, category.
void addArticles(const QSqlDatabase &db)
{
    run(db, "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, ID_RUBRO, CANTIDAD_C, CANTIDAD_V) "
            "VALUES (10, '779', 'LECHE ENTERA', 10.00, 21, 1, 100, 0)");
    run(db, "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, ID_RUBRO, CANTIDAD_C) "
            "VALUES (11, '123', 'PAN', 12.50, 10.5, 1, 50)");
    run(db, "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, ID_RUBRO) "
            "VALUES (12, '999', 'CARO', 123456.78, 21, 1)");
}

Quantity units(int n)
{
    return Quantity::fromUnits(n * Quantity::unit);
}

Articulo articulo(Tdm &dm, const QString &code)
{
    if (!dm.Qart.byCode(code))
        qFatal("article not found");
    return *dm.Qart.current();
}

const Usuario kOperador{1, "ADM", "ADMINISTRADOR"};

// One register storing sales on its own connection, in its own thread. With reversed it rings
// up the same articles in the opposite order.
class Register : public QThread
{
public:
    Register(QString database, QString password, int sales, bool reversed)
        : m_database(std::move(database)), m_password(std::move(password)), m_sales(sales),
          m_reversed(reversed) {}
    QString error;
    qint64 slowestMs = 0;

protected:
    void run() override
    {
        try {
            Tdm dm(QStringLiteral("register-%1").arg(quintptr(this)));
            DatabaseSettings s;
            s.database = m_database;
            s.password = m_password;
            dm.open(s);
            OpenSale sale;
            const Articulo leche = articulo(dm, "779");
            const Articulo pan = articulo(dm, "123");
            for (int i = 0; i < m_sales; ++i) {
                sale.addLine(SaleLine::article(m_reversed ? pan : leche, units(m_reversed ? 1 : 2)));
                sale.addLine(SaleLine::manual("VARIOS", Money::fromUnits(100 + i), 1));
                sale.addLine(SaleLine::article(m_reversed ? leche : pan, units(m_reversed ? 2 : 1)));
                QElapsedTimer store;
                store.start();
                GuardarDocumento(dm.DB, sale, kOperador);
                slowestMs = qMax(slowestMs, store.elapsed());
                sale.clear();
            }
        } catch (const DbError &e) {
            error = e.fullText();
        }
    }

private:
    QString m_database, m_password;
    int m_sales;
    bool m_reversed;
};

} // namespace

class TestCounter : public QObject
{
    Q_OBJECT

private slots:
    void articleLineAndTotal();
    void newLinesGoWhereTheCursorIs();
    void quantityEdit_data();
    void quantityEdit();
    void totalMustFitTheDatabase();
    void returnLineCarriesTheArticlesRate();
    void codeEntry_data();
    void codeEntry();
    void quantityBox_data();
    void quantityBox();

    void storesTheSaleWhole();
    void numbersAreOneSequence();
    void emptySaleIsRefused();
    void failureInTheMiddleStoresNothing();

    void payment();
    void paymentDialogStoresAndClears();
    void paymentDialogKeepsTheSaleOnError();
    void paymentFollowsTheLiveTotal_data();
    void paymentFollowsTheLiveTotal();
    void underpayment_data();
    void underpayment();

    void twoRegistersThroughAServer();
};

void TestCounter::articleLineAndTotal()
{
    TestDatabase t;
    addArticles(t.dm.DB);
    OpenSale sale;
    SaleCounter counter(t.dm, sale);
    QVERIFY(counter.enterCode("779", units(3), 0).added);
    const SaleLine &l = sale.line(0);
    QCOMPARE(l.cantidad, units(3));
    QCOMPARE(sale.data(sale.index(0, OpenSale::CANTIDAD)).toString(), QString("3"));
    QCOMPARE(sale.data(sale.index(0, OpenSale::PRECIO)).toString(), Money::fromUnits(1000).toString());
    QCOMPARE(l.subtotal.units(), 3000);
    QCOMPARE(l.iva.units(), 2100);
    QCOMPARE(l.importeIva.units(), 174); // 10.00 contains 1.7355 at 21%
    QCOMPARE(l.idArticulo, 10);
    QCOMPARE(l.idRubro, 1);
    QCOMPARE(sale.total().units(), 3000);
    // The same code twice gives two lines.
    QVERIFY(counter.enterCode("779", units(1), 0).added);
    QCOMPARE(sale.rowCount(), 2);
    QCOMPARE(sale.total().units(), 4000);
    // A large price keeps its cents.
    QVERIFY(counter.enterCode("999", units(1), 0).added);
    QCOMPARE(sale.total().units(), 12345678 + 4000);
}

void TestCounter::newLinesGoWhereTheCursorIs()
{
    TestDatabase t;
    addArticles(t.dm.DB);
    OpenSale sale;
    SaleCounter counter(t.dm, sale);
    for (int i = 0; i < 5; ++i)
        QVERIFY(counter.enterCode(i % 2 ? "123" : "779", units(i + 1), 0).added);
    // Newest first while the cursor is left alone.
    QCOMPARE(sale.line(0).cantidad, units(5));
    QCOMPARE(sale.line(4).cantidad, units(1));
    // A line entered at row 3 pushes the old row 3 down.
    QVERIFY(counter.enterCode("123", units(9), 3).added);
    QCOMPARE(sale.line(3).cantidad, units(9));
    QCOMPARE(sale.line(4).cantidad, units(2));
    // Stored order is the order of entry.
    const QList<SaleLine> entered = sale.linesInEntryOrder();
    QCOMPARE(entered.size(), 6);
    QCOMPARE(entered.first().cantidad, units(1));
    QCOMPARE(entered.last().cantidad, units(9));
}

void TestCounter::quantityEdit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("subtotal");
    QTest::newRow("whole") << "4" << true << 5000LL;
    QTest::newRow("decimals") << "1.5" << true << 1875LL;
    QTest::newRow("negative") << "-2" << true << -2500LL;
    QTest::newRow("zero") << "0" << false << 1250LL;
    QTest::newRow("letters") << "dos" << false << 1250LL;
    QTest::newRow("empty") << "" << false << 1250LL;
    QTest::newRow("absurd") << "99999999" << false << 1250LL;
}

void TestCounter::quantityEdit()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(qint64, subtotal);
    TestDatabase t;
    addArticles(t.dm.DB);
    OpenSale sale;
    QVERIFY(sale.addLine(SaleLine::article(articulo(t.dm, "123"), units(1))));
    QVERIFY(sale.addLine(SaleLine::article(articulo(t.dm, "779"), units(1))));
    QSignalSpy rejected(&sale, &OpenSale::editRejected);
    // Only the quantity cell can be edited.
    QVERIFY(!(sale.flags(sale.index(1, OpenSale::PRECIO)) & Qt::ItemIsEditable));
    QVERIFY(sale.flags(sale.index(1, OpenSale::CANTIDAD)) & Qt::ItemIsEditable);
    QCOMPARE(sale.setData(sale.index(1, OpenSale::CANTIDAD), typed), accepted);
    QCOMPARE(rejected.size(), accepted ? 0 : 1);
    QCOMPARE(sale.line(1).subtotal.units(), subtotal);
    QCOMPARE(sale.total().units(), 1000 + subtotal);
}

void TestCounter::totalMustFitTheDatabase()
{
    TestDatabase t;
    addArticles(t.dm.DB);
    OpenSale sale;
    const Articulo caro = articulo(t.dm, "999");
    QString error;
    QVERIFY(sale.addLine(SaleLine::article(caro, units(80)), 0, &error)); // 9,876,542.40
    QVERIFY(!sale.addLine(SaleLine::article(caro, units(2)), 0, &error));
    QVERIFY(error.contains("máximo"));
    QCOMPARE(sale.rowCount(), 1);
    QCOMPARE(sale.total().units(), 987654240);
    QVERIFY(!sale.setData(sale.index(0, OpenSale::CANTIDAD), "82"));
    QCOMPARE(sale.total().units(), 987654240);
}

void TestCounter::returnLineCarriesTheArticlesRate()
{
    TestDatabase t;
    addArticles(t.dm.DB);
    OpenSale sale;
    SaleCounter counter(t.dm, sale);
    QVERIFY(counter.enterCode("123", units(1), 0).added);
    QVERIFY(t.dm.Qart.byCode("123"));
    QVERIFY(counter.returnCurrent(0).added);
    const SaleLine &r = sale.line(0);
    QCOMPARE(r.kind, SaleLine::Kind::Return);
    QCOMPARE(r.cantidad, units(-1));
    QCOMPARE(r.subtotal.units(), -1250);
    QCOMPARE(r.iva.units(), 1050);
    QCOMPARE(r.importeIva.units(), 119); // 12.50 contains 1.1878 at 10.5%
    QVERIFY(sale.total().isZero());
}

void TestCounter::codeEntry_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QString>("message");
    QTest::newRow("found") << "779" << true << "";
    QTest::newRow("unknown") << "780" << false << SaleCounter::kNoEncontrado;
    QTest::newRow("padded code still exact") << "779 " << true << "";
    QTest::newRow("empty") << "" << false << "Ingrese o escanee el código del artículo.";
    QTest::newRow("too long") << "123456789012345" << false << "El código tiene más de 14 caracteres.";
    QTest::newRow("quote is data") << "7'79" << false << SaleCounter::kNoEncontrado;
}

void TestCounter::codeEntry()
{
    QFETCH(QString, code);
    QFETCH(bool, added);
    QFETCH(QString, message);
    TestDatabase t;
    addArticles(t.dm.DB);
    OpenSale sale;
    SaleCounter counter(t.dm, sale);
    const SaleCounter::Result r = counter.enterCode(code, units(2), 0);
    QCOMPARE(r.added, added);
    QCOMPARE(r.message, message);
    QCOMPARE(sale.rowCount(), added ? 1 : 0);
    QCOMPARE(sale.total().units(), added ? 2000 : 0);
}

void TestCounter::quantityBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("units"); // 0: refused
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("leading zeros") << "00003" << 3;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-1" << 0;
    QTest::newRow("grouped") << "1.000" << 0;
    QTest::newRow("letters") << "x" << 0;
    QTest::newRow("absurd") << "1000000" << 0;
}

void TestCounter::quantityBox()
{
    QFETCH(QString, text);
    QFETCH(int, units);
    QString error;
    const auto q = SaleCounter::parseQuantityBox(text, &error);
    QCOMPARE(q ? int(q->units() / Quantity::unit) : 0, units);
    QCOMPARE(error.isEmpty(), units != 0);
}

void TestCounter::storesTheSaleWhole()
{
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    addArticles(db);
    run(db, "INSERT INTO CLIENTES (ID, APELLIDOS, NUMDOC) VALUES (7, 'GÓMEZ', '20123')");
    OpenSale sale;
    SaleCounter counter(t.dm, sale);
    QVERIFY(counter.enterCode("779", units(3), 0).added);
    QVERIFY(counter.enterCode("123", units(1), 0).added);
    QVERIFY(sale.addLine(SaleLine::manual("FIAMBRES", Money::fromUnits(1555), 0)));
    QVERIFY(t.dm.Qart.byCode("123"));
    QVERIFY(counter.returnCurrent(0).added);
    QVERIFY(sale.addLine(SaleLine::article(articulo(t.dm, "779"), Quantity::fromUnits(1255)))); // weighed
    sale.LetraActual = "A";
    sale.clienteId = 7;
    const Usuario operador{5, "VEN", "VENDEDOR"};
    const QDateTime when(QDate(2026, 12, 13), QTime(10, 30, 15));
    const StoredDocument doc = GuardarDocumento(db, sale, operador, {}, when);
    QVERIFY(doc.idf > 0);
    QCOMPARE(doc.numero, doc.idf);

    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 1);
    QCOMPARE(scalar(db, "SELECT LETRA FROM DOCUMENTOS WHERE LETRA = 'A'").toString().trimmed(), QString("A"));
    QCOMPARE(scalar(db, "SELECT ID_CLIENTE FROM DOCUMENTOS").toInt(), 7);
    QCOMPARE(scalar(db, "SELECT ID_OPERADOR FROM DOCUMENTOS").toInt(), 5);
    QVERIFY(scalar(db, "SELECT COSTO_TOTAL FROM DOCUMENTOS").isNull());
    QCOMPARE(scalar(db, "SELECT FECHA FROM DOCUMENTOS").toDate(), QDate(2026, 12, 13));
    QCOMPARE(scalar(db, "SELECT HORA FROM DOCUMENTOS").toTime(), QTime(10, 30, 15));
    // 30.00 + 12.50 + 15.55 - 12.50 + 12.55 (1.255 kg at 10.00)
    QCOMPARE(scalar(db, "SELECT CAST(TOTAL AS VARCHAR(24)) FROM DOCUMENTOS").toString(), QString("58.10"));
    QCOMPARE(sale.total().units(), 5810);
    QCOMPARE(scalar(db, "SELECT CAST(SUM(SUBTOTAL) AS VARCHAR(24)) FROM DETALLE_DOC").toString(),
             QString("58.10"));
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DETALLE_DOC WHERE IDFAC = " + QString::number(doc.idf)).toInt(), 5);
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DETALLE_DOC WHERE OPERADOR = 5").toInt(), 5);
    // Lines in the order of entry, with their own descriptions.
    QCOMPARE(sql::inTransaction(db, [&] {
                 QStringList rows;
                 QSqlQuery q = sql::prepare(db, "SELECT IDART, CAST(CANTIDAD AS VARCHAR(24)), DESCRIPCION, "
                                                "CAST(IMPORTE_IVA AS VARCHAR(24)), IDRUB FROM DETALLE_DOC ORDER BY IDD");
                 sql::exec(q);
                 while (q.next())
                     rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                         q.value(3).toString(), q.value(4).toString()}
                                 .join('|');
                 return rows;
             }),
             (QStringList{"10|3.000|LECHE ENTERA|1.74|1", "11|1.000|PAN|1.19|1", "0|1.000|FIAMBRES|2.70|0",
                          "11|-1.000|PAN|1.19|1", "10|1.255|LECHE ENTERA|1.74|1"}));
    // Stock follows the sale; a return gives back.
    QCOMPARE(scalar(db, "SELECT CAST(CANTIDAD_V AS VARCHAR(24)) FROM ARTICULOS WHERE ID = 10").toString(),
             QString("4.255"));
    QCOMPARE(scalar(db, "SELECT CAST(CANTIDAD_V AS VARCHAR(24)) FROM ARTICULOS WHERE ID = 11").toString(),
             QString("0.000"));
}

void TestCounter::numbersAreOneSequence()
{
    TestDatabase t;
    addArticles(t.dm.DB);
    OpenSale sale;
    QList<int> numbers;
    for (const char *letra : {"C", "A", "ND", "C"}) {
        sale.LetraActual = letra;
        QVERIFY(sale.addLine(SaleLine::article(articulo(t.dm, "779"), units(1))));
        numbers << GuardarDocumento(t.dm.DB, sale, kOperador).numero;
        sale.clear();
    }
    QCOMPARE(numbers, (QList<int>{1, 2, 3, 4}));
    QCOMPARE(scalar(t.dm.DB, "SELECT LETRA FROM DOCUMENTOS WHERE NUMERO = 3").toString().trimmed(), QString("ND"));
}

void TestCounter::emptySaleIsRefused()
{
    TestDatabase t;
    OpenSale sale;
    QVERIFY_THROWS_EXCEPTION(DbError, GuardarDocumento(t.dm.DB, sale, kOperador));
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 0);
}

void TestCounter::failureInTheMiddleStoresNothing()
{
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    addArticles(db);
    // The database refuses the line of one article, after the header and another line went in.
    run(db, "CREATE EXCEPTION LINEA_RECHAZADA 'linea rechazada'");
    run(db, "CREATE TRIGGER RECHAZO FOR DETALLE_DOC BEFORE INSERT AS BEGIN "
            "IF (NEW.IDART = 11) THEN EXCEPTION LINEA_RECHAZADA; END");
    OpenSale sale;
    QVERIFY(sale.addLine(SaleLine::article(articulo(t.dm, "779"), units(1))));
    QVERIFY(sale.addLine(SaleLine::article(articulo(t.dm, "123"), units(1))));
    try {
        GuardarDocumento(db, sale, kOperador);
        QFAIL("the sale should not have been stored");
    } catch (const DbError &e) {
        QVERIFY2(e.fullText().contains("linea rechazada"), qPrintable(e.fullText()));
    }
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 0);
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DETALLE_DOC").toInt(), 0);
    QCOMPARE(scalar(db, "SELECT CAST(CANTIDAD_V AS VARCHAR(24)) FROM ARTICULOS WHERE ID = 10").toString(),
             QString("0.000"));
    QCOMPARE(sale.rowCount(), 2);
    // Once the cause is gone, the same sale stores whole.
    run(db, "DROP TRIGGER RECHAZO");
    GuardarDocumento(db, sale, kOperador);
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DETALLE_DOC").toInt(), 2);
}

void TestCounter::payment()
{
    const auto m = [](qint64 c) { return Money::fromUnits(c); };
    Payment p;
    p.start(m(150050));
    QCOMPARE(p.efectivo(), m(150050));
    QVERIFY(p.cambio(m(150050)).isZero());
    p.setEfectivo(m(200000));
    QCOMPARE(p.cambio(m(150050)), m(49950));
    p.setEfectivo(m(100000));
    QCOMPARE(p.cambio(m(150050)), m(-50050));
    p.setOpcion(Payment::Tarjeta, m(150050));
    QCOMPARE(p.tarjeta(), m(150050));
    QVERIFY(p.efectivo().isZero());
    QVERIFY(p.cambio(m(150050)).isZero());
    p.setOpcion(Payment::Contado, m(150050));
    QVERIFY(p.tarjeta().isZero());
    QCOMPARE(p.efectivo(), m(150050));
    p.setOpcion(Payment::ContadoYTarjeta, m(150050));
    p.setTarjeta(m(100000), m(150050));
    QCOMPARE(p.efectivo(), m(50050));
    QVERIFY(p.cambio(m(150050)).isZero());
    p.setEfectivo(m(60000));
    QCOMPARE(p.cambio(m(150050)), m(9950));
    // The rest left by a card payment keeps its cents, however large.
    p.start(m(12345678));
    p.setOpcion(Payment::ContadoYTarjeta, m(12345678));
    p.setTarjeta(m(12222222), m(12345678));
    QCOMPARE(p.efectivo(), m(123456));
}

void TestCounter::paymentDialogStoresAndClears()
{
    TestDatabase t;
    addArticles(t.dm.DB);
    OpenSale sale;
    TcobrarDlg dlg(t.dm.DB, sale, kOperador);
    QList<QPair<int, QString>> printed;
    dlg.imprimir = [&](const StoredDocument &d, const QString &l) { printed.append({d.idf, l}); };
    QSignalSpy change(&dlg, &TcobrarDlg::cambioChanged);

    // No line: refused, nothing stored (the message box is closed by the test).
    QTimer::singleShot(0, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    dlg.show();
    dlg.OKBtnClick();
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 0);
    dlg.hide();

    QVERIFY(sale.addLine(SaleLine::article(articulo(t.dm, "999"), units(1))));
    dlg.show();
    QCOMPARE(dlg.ecobra->text(), Money::fromUnits(12345678).toString());
    QCOMPARE(change.last().at(0).toString(), QString("0.00"));
    dlg.ecobra->clear();
    QTest::keyClicks(dlg.ecobra, "200000");
    QCOMPARE(change.last().at(0).toString(), QString("76543.22"));
    dlg.opciones[1]->click();
    QVERIFY(!dlg.ecobra->isVisible());
    QVERIFY(dlg.EpagoTarj->isVisible());
    QCOMPARE(change.last().at(0).toString(), QString("0.00"));
    dlg.OKBtn->click();
    QCOMPARE(scalar(t.dm.DB, "SELECT CAST(TOTAL AS VARCHAR(24)) FROM DOCUMENTOS").toString(), QString("123456.78"));
    QVERIFY(sale.isEmpty());
    QVERIFY(!dlg.isVisible());
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed.first().second, QString("C"));

    // Not printed when the box is cleared; the box keeps its state.
    QVERIFY(sale.addLine(SaleLine::article(articulo(t.dm, "779"), units(1))));
    dlg.show();
    dlg.Chk1->setChecked(false);
    dlg.OKBtn->click();
    QCOMPARE(printed.size(), 1);
    dlg.show();
    QVERIFY(!dlg.Chk1->isChecked());
    QVERIFY(dlg.opciones[0]->isChecked());
}

void TestCounter::paymentDialogKeepsTheSaleOnError()
{
    TestDatabase t;
    addArticles(t.dm.DB);
    run(t.dm.DB, "CREATE EXCEPTION SIN_VENTAS 'sin ventas'");
    run(t.dm.DB, "CREATE TRIGGER NO_DOCS FOR DOCUMENTOS BEFORE INSERT POSITION 10 AS BEGIN "
                 "EXCEPTION SIN_VENTAS; END");
    OpenSale sale;
    TcobrarDlg dlg(t.dm.DB, sale, kOperador);
    QVERIFY(sale.addLine(SaleLine::article(articulo(t.dm, "779"), units(2))));
    dlg.show();
    QString shown;
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->close();
        }
    });
    dlg.OKBtnClick();
    QVERIFY2(shown.contains("La venta no se guardó") && shown.contains("sin ventas"), qPrintable(shown));
    QVERIFY(dlg.isVisible());
    QCOMPARE(sale.rowCount(), 1);
    QCOMPARE(sale.total().units(), 2000);
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 0);
}

namespace {

// What the cashier does at the counter while the payment dialog is open.
enum class WhileOpen { Nothing, AddLine, ReturnLine, EditQuantity };

void changeSaleWhileOpen(OpenSale &sale, Tdm &dm, WhileOpen what)
{
    switch (what) {
    case WhileOpen::Nothing:
        break;
    case WhileOpen::AddLine:
        QVERIFY(sale.addLine(SaleLine::article(articulo(dm, "779"), units(1))));
        break;
    case WhileOpen::ReturnLine:
        QVERIFY(sale.addLine(SaleLine::giveBack(articulo(dm, "779"))));
        break;
    case WhileOpen::EditQuantity:
        QVERIFY(sale.setData(sale.index(sale.rowCount() - 1, OpenSale::CANTIDAD), "2"));
        break;
    }
}

// The payment dialog over an open sale of 59.99.
struct OpenPayment
{
    OpenPayment()
    {
        addArticles(t.dm.DB);
        sale.addLine(SaleLine::manual("VARIOS", Money::fromUnits(5999), 1));
    }
    TestDatabase t;
    OpenSale sale;
    TcobrarDlg dlg{t.dm.DB, sale, kOperador};
};

} // namespace

void TestCounter::paymentFollowsTheLiveTotal_data()
{
    QTest::addColumn<int>("whileOpen");
    QTest::addColumn<QString>("cash"); // typed after the change; empty: the preset is kept
    QTest::addColumn<int>("option");   // chosen after the change; -1: none
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("change");
    const int add = int(WhileOpen::AddLine);
    // Opened at 59.99; one more line makes 69.99.
    QTest::newRow("line added, cash typed") << add << "100" << -1 << "0.00" << "30.01";
    QTest::newRow("line added, preset cash") << add << "" << -1 << "0.00" << "-10.00";
    QTest::newRow("line added, card chosen") << add << "" << 1 << "69.99" << "0.00";
    QTest::newRow("line added, both chosen") << add << "" << 2 << "0.00" << "0.00";
    QTest::newRow("return line, cash typed") << int(WhileOpen::ReturnLine) << "50" << -1 << "0.00"
                                             << "0.01";
    QTest::newRow("quantity edited") << int(WhileOpen::EditQuantity) << "100" << -1 << "0.00"
                                     << "-19.98";
}

void TestCounter::paymentFollowsTheLiveTotal()
{
    QFETCH(int, whileOpen);
    QFETCH(QString, cash);
    QFETCH(int, option);
    QFETCH(QString, card);
    QFETCH(QString, change);
    OpenPayment p;
    auto &[t, sale, dlg] = p;
    QSignalSpy shown(&dlg, &TcobrarDlg::cambioChanged);
    dlg.show();
    QCOMPARE(shown.last().at(0).toString(), QString("0.00"));

    changeSaleWhileOpen(sale, t.dm, WhileOpen(whileOpen));
    if (option >= 0)
        dlg.opciones[option]->click();
    if (!cash.isEmpty()) {
        dlg.ecobra->clear();
        QTest::keyClicks(dlg.ecobra, cash);
    }
    QCOMPARE(dlg.EpagoTarj->text(), Money::parse(card, QLocale::c())->toString());
    QCOMPARE(shown.last().at(0).toString(), change);

    // What OK stores is the total of that moment, with the lines of that moment.
    dlg.confirm = [](const QString &, const QString &) { return true; };
    dlg.OKBtn->click();
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM DETALLE_DOC").toInt(),
             whileOpen == int(WhileOpen::AddLine) || whileOpen == int(WhileOpen::ReturnLine) ? 2 : 1);
}

void TestCounter::underpayment_data()
{
    QTest::addColumn<bool>("lineAdded"); // while the dialog is open
    QTest::addColumn<QString>("cash");   // empty: the preset is kept
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("missing"); // empty: nothing is asked
    QTest::newRow("covered") << false << "" << false << "";
    QTest::newRow("more than the total") << false << "100" << false << "";
    QTest::newRow("short, saved anyway") << false << "50" << true << "9.99";
    QTest::newRow("short, refused") << false << "50" << false << "9.99";
    QTest::newRow("preset left short by a new line") << true << "" << false << "10.00";
    QTest::newRow("empty cash box") << false << " " << false << "59.99";
}

void TestCounter::underpayment()
{
    QFETCH(bool, lineAdded);
    QFETCH(QString, cash);
    QFETCH(bool, answer);
    QFETCH(QString, missing);
    OpenPayment p;
    auto &[t, sale, dlg] = p;
    QStringList asked;
    dlg.confirm = [&](const QString &, const QString &text) {
        asked << text;
        return answer;
    };
    dlg.show();
    if (lineAdded)
        changeSaleWhileOpen(sale, t.dm, WhileOpen::AddLine);
    if (!cash.isEmpty()) {
        dlg.ecobra->clear();
        QTest::keyClicks(dlg.ecobra, cash.trimmed());
    }
    dlg.OKBtn->click();
    const bool stored = missing.isEmpty() || answer;
    if (missing.isEmpty()) {
        QVERIFY(asked.isEmpty());
    } else {
        QCOMPARE(asked, QStringList{QString("El pago no cubre el total (faltan %1). ¿Guardar la venta igual?")
                                        .arg(Money::parse(missing, QLocale::c())->toString())});
    }
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), stored ? 1 : 0);
    QCOMPARE(sale.isEmpty(), stored);
    QCOMPARE(dlg.isVisible(), !stored);
}

void TestCounter::twoRegistersThroughAServer()
{
    const QString password = qEnvironmentVariable("TARVO_TEST_SERVER_PASSWORD");
    if (password.isEmpty())
        QSKIP("TARVO_TEST_SERVER_PASSWORD not set: no Firebird server to share (scripts/test.sh starts one)");
    const QString file = TestDatabase::freshFile();
    {
        Tdm dm(QStringLiteral("setup"));
        dm.open(TestDatabase::settingsFor(file));
        addArticles(dm.DB);
    }
    const QString remote = QStringLiteral("localhost:") + file;
    constexpr int kSales = 40;
    Register a(remote, password, kSales, false), b(remote, password, kSales, true);
    a.start();
    b.start();
    QVERIFY(a.wait(300000));
    QVERIFY(b.wait(300000));
    QVERIFY2(a.error.isEmpty(), qPrintable(a.error));
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    // Opposite orders must not wait for each other in a circle: Firebird would break that only
    // after its 10 s deadlock timeout.
    QVERIFY2(qMax(a.slowestMs, b.slowestMs) < 5000,
             qPrintable(QString("slowest store: %1 ms").arg(qMax(a.slowestMs, b.slowestMs))));

    Tdm dm(QStringLiteral("check"));
    DatabaseSettings s;
    s.database = remote;
    s.password = password;
    dm.open(s);
    const QSqlDatabase &db = dm.DB;
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 2 * kSales);
    QCOMPARE(scalar(db, "SELECT COUNT(DISTINCT NUMERO) FROM DOCUMENTOS").toInt(), 2 * kSales);
    // Every document has exactly its own three lines, and its total is their sum.
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DOCUMENTOS d WHERE 3 <> (SELECT COUNT(*) FROM DETALLE_DOC l "
                        "WHERE l.IDFAC = d.IDF) OR d.TOTAL <> (SELECT SUM(SUBTOTAL) FROM DETALLE_DOC l "
                        "WHERE l.IDFAC = d.IDF)")
                 .toInt(),
             0);
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DETALLE_DOC").toInt(), 3 * 2 * kSales);
    QCOMPARE(scalar(db, "SELECT CAST(CANTIDAD_V AS VARCHAR(24)) FROM ARTICULOS WHERE ID = 10").toString(),
             QString("160.000"));
    QCOMPARE(scalar(db, "SELECT CAST(STOCK AS VARCHAR(24)) FROM ARTICULOS WHERE ID = 11").toString(),
             QString("-30.000"));
}

QTEST_MAIN(TestCounter)
#include "test_counter.moc"
