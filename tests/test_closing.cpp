#include "CashClosing.h"
#include "CounterFixture.h"
#include "ClosingTicket.h"
#include "DbError.h"
#include "DocumentPrinter.h"
#include "IniFile.h"
#include "OpenSale.h"
#include "PdfText.h"
#include "RadioGroup.h"
#include "ReportEngine.h"
#include "SaleStore.h"
#include "TcobrarDlg.h"
#include "Templates.h"
#include "TestDatabase.h"
#include "TestTables.h"
#include "TFcierre.h"
#include "WindowDriver.h"

#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

using testdb::run;
using testdb::scalar;

namespace {

using testdb::kOperador;

// A sale of one manual line of that total, stored on the register with that payment.
int sell(const QSqlDatabase &db, const QString &caja, Money total, const PagoDocumento &pago)
{
    OpenSale sale;
    if (!sale.addLine(SaleLine::manual("VARIOS", total, 1)))
        qFatal("line refused");
    return GuardarDocumento(db, sale, kOperador, {caja, pago}).numero;
}

// How a payment was stored: "forma|efectivo|tarjeta|vuelto|caja".
QString storedPayment(const QSqlDatabase &db, int numero)
{
    return scalar(db, "SELECT FORMA_PAGO || '|' || PAGO_EFECTIVO || '|' || PAGO_TARJETA || '|' || "
                      "VUELTO || '|' || CAJA FROM DOCUMENTOS WHERE NUMERO = :n",
                  {{":n", numero}})
        .toString();
}

PagoDocumento cash(const char *tendered, const char *change = "0")
{
    return {Payment::Contado, m(tendered), Money(), m(change)};
}

PagoDocumento card(const char *amount)
{
    return {Payment::Tarjeta, Money(), m(amount), Money()};
}

PagoDocumento both(const char *tendered, const char *charged, const char *change = "0")
{
    return {Payment::ContadoYTarjeta, m(tendered), m(charged), m(change)};
}

// "number|documents|first|last|cash|change|card" of a closing.
QString summary(const CierreCaja &c)
{
    const auto doc = [](const std::optional<int> &n) {
        return n ? QString::number(*n) : QStringLiteral("-");
    };
    return QStringList{QString::number(c.numero), QString::number(c.documentos), doc(c.primerDoc),
                       doc(c.ultimoDoc), c.efectivo.toString(QLocale::c()),
                       c.vuelto.toString(QLocale::c()), c.tarjeta.toString(QLocale::c())}
        .join('|');
}

struct Sale
{
    Money total;
    PagoDocumento pago;
};

} // namespace

Q_DECLARE_METATYPE(QList<Sale>)

class TestClosing : public QObject
{
    Q_OBJECT

private slots:
    void registerName_data();
    void registerName();
    void paymentDialogStoresThePayment_data();
    void paymentDialogStoresThePayment();
    void closings_data();
    void closings();
    void eachClosingStartsWhereTheLastEnded();
    void twoRegistersCloseSeparately_data();
    void twoRegistersCloseSeparately();
    void closingIsNeverChanged();
    void closingDialog();
    void closingTicketThroughRealQueue();
};

void TestClosing::registerName_data()
{
    QTest::addColumn<QString>("file"); // the text of Tarvo.ini
    QTest::addColumn<QString>("name");
    QTest::newRow("no key") << "[Config]\nEstilo=0\n" << "CAJA1";
    QTest::newRow("blank") << "[Config]\nCaja=   \n" << "CAJA1";
    QTest::newRow("lower case, spaces") << "[config]\ncaja=  mostrador 2 \n" << "MOSTRADOR 2";
    QTest::newRow("too long") << "[Config]\nCaja=CAJA DEL FONDO JUNTO A LA PUERTA\n"
                              << "CAJA DEL FONDO JUNTO";
    QTest::newRow("Spanish letters") << "[Config]\nCaja=caña\n" << "CAÑA";
}

void TestClosing::registerName()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath("Tarvo.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(file.toUtf8());
    f.close();
    IniFile ini(path);
    Options options(ini);
    QVERIFY(options.load());
    QCOMPARE(options.caja(), name);
}

void TestClosing::paymentDialogStoresThePayment_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("cardTyped"); // empty: the box as the option left it
    QTest::addColumn<QString>("cashTyped");
    QTest::addColumn<QString>("stored"); // forma|efectivo|tarjeta|vuelto|caja
    QTest::newRow("cash, exact") << "15.50" << 0 << "" << "" << "0|15.50|0.00|0.00|CAJA7";
    QTest::newRow("cash, with change") << "15.50" << 0 << "" << "20" << "0|20.00|0.00|4.50|CAJA7";
    QTest::newRow("cash, short") << "15.50" << 0 << "" << "10" << "0|10.00|0.00|0.00|CAJA7";
    QTest::newRow("card") << "15.50" << 1 << "" << "" << "1|0.00|15.50|0.00|CAJA7";
    QTest::newRow("card over the total") << "15.50" << 1 << "20" << ""
                                         << "1|0.00|20.00|4.50|CAJA7";
    QTest::newRow("both") << "1500.50" << 2 << "1000" << "" << "2|500.50|1000.00|0.00|CAJA7";
    QTest::newRow("both, with change") << "1500.50" << 2 << "1000" << "600"
                                       << "2|600.00|1000.00|99.50|CAJA7";
}

void TestClosing::paymentDialogStoresThePayment()
{
    QFETCH(QString, total);
    QFETCH(int, option);
    QFETCH(QString, cardTyped);
    QFETCH(QString, cashTyped);
    QFETCH(QString, stored);
    CounterFixture f;
    const TestDatabase &t = f.t;
    OpenSale &sale = f.sale;
    f.options.setCaja("CAJA7");
    QVERIFY(sale.addLine(SaleLine::manual("VARIOS", *Money::parse(total, QLocale::c()), 1)));
    TcobrarDlg dlg(sale);
    Checkout checkout(t.dm.DB, sale, kOperador, f.options, {[&dlg] { dlg.ventaGuardada(); }, {}, {}});
    cobrarCon(dlg, checkout);
    QString asked;
    windowdriver::answerNextBox("&Si", &asked);
    dlg.show();
    if (option > 0)
        windowdriver::choose(dlg.Ropcionpago, option);
    if (!cardTyped.isEmpty())
        windowdriver::typeInto(dlg.EpagoTarj, cardTyped);
    if (!cashTyped.isEmpty())
        windowdriver::typeInto(dlg.ecobra, cashTyped);
    dlg.OKBtn->click();
    QVERIFY(sale.isEmpty());
    const int numero = scalar(t.dm.DB, "SELECT MAX(NUMERO) FROM DOCUMENTOS").toInt();
    QCOMPARE(storedPayment(t.dm.DB, numero), stored);
}

void TestClosing::closings_data()
{
    QTest::addColumn<QList<Sale>>("sales");
    QTest::addColumn<QString>("fondo");
    QTest::addColumn<QString>("contado");
    // efectivo|vuelto|tarjeta|esperado|diferencia
    QTest::addColumn<QString>("figures");
    QTest::newRow("cash") << QList<Sale>{{m("10.00"), cash("20.00", "10.00")},
                                         {m("5.50"), cash("5.50")}}
                          << "100.00" << "115.50" << "25.50|10.00|0.00|115.50|0.00";
    QTest::newRow("card") << QList<Sale>{{m("30.00"), card("30.00")}, {m("12.25"), card("12.25")}}
                          << "50.00" << "50.00" << "0.00|0.00|42.25|50.00|0.00";
    QTest::newRow("mixed") << QList<Sale>{{m("100.00"), both("50.00", "60.00", "10.00")},
                                          {m("20.00"), cash("20.00")},
                                          {m("8.00"), card("8.00")}}
                           << "0.00" << "60.00" << "70.00|10.00|68.00|60.00|0.00";
    QTest::newRow("counted 10.00 short") << QList<Sale>{{m("7.30"), cash("10.00", "2.70")}}
                                         << "20.00" << "17.30" << "10.00|2.70|0.00|27.30|-10.00";
    QTest::newRow("counted 10.00 over") << QList<Sale>{{m("7.30"), cash("10.00", "2.70")},
                                                       {m("4.00"), card("4.00")}}
                                        << "20.00" << "37.30" << "10.00|2.70|4.00|27.30|10.00";
    QTest::newRow("no sales") << QList<Sale>{} << "30.00" << "30.00"
                              << "0.00|0.00|0.00|30.00|0.00";
}

void TestClosing::closings()
{
    QFETCH(QList<Sale>, sales);
    QFETCH(QString, fondo);
    QFETCH(QString, contado);
    QFETCH(QString, figures);
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    QList<int> numbers;
    for (const Sale &s : sales)
        numbers << sell(db, "CAJA1", s.total, s.pago);

    const CierreCaja visto = cierre::pendiente(db, "CAJA1");
    QCOMPARE(visto.numero, 1);
    QCOMPARE(visto.documentos, sales.size());
    const QDateTime when(QDate(2026, 12, 13), QTime(21, 5, 0));
    const CierreCaja c = cierre::guardar(db, visto, *Money::parse(fondo, QLocale::c()),
                                         *Money::parse(contado, QLocale::c()), kOperador, when);
    const auto text = [](Money v) { return v.toString(QLocale::c()); };
    QCOMPARE(QStringList({text(c.efectivo), text(c.vuelto), text(c.tarjeta), text(c.esperado()),
                          text(c.diferencia())})
                 .join('|'),
             figures);

    // Stored as shown, with the range of documents it took.
    QCOMPARE(scalar(db, "SELECT CAJA || '|' || NUMERO || '|' || FECHA || '|' || HORA || '|' "
                        "|| ID_OPERADOR || '|' || DOCUMENTOS || '|' "
                        "|| COALESCE(CAST(PRIMER_DOC AS VARCHAR(12)), '-') || '|' "
                        "|| COALESCE(CAST(ULTIMO_DOC AS VARCHAR(12)), '-') || '|' || FONDO || '|' "
                        "|| CONTADO FROM CIERRES_CAJA")
                 .toString(),
             QStringList({"CAJA1", "1", "2026-12-13", "21:05:00.0000", "1",
                          QString::number(sales.size()),
                          numbers.isEmpty() ? "-" : QString::number(numbers.first()),
                          numbers.isEmpty() ? "-" : QString::number(numbers.last()), fondo,
                          contado})
                 .join('|'));
    QCOMPARE(scalar(db, "SELECT EFECTIVO || '|' || VUELTO || '|' || TARJETA || '|' || ESPERADO "
                        "|| '|' || DIFERENCIA FROM CIERRES_CAJA")
                 .toString(),
             figures);
    const std::optional<CierreCaja> last = cierre::ultimo(db, "CAJA1");
    QVERIFY(last);
    QCOMPARE(last->numero, 1);
    QCOMPARE(last->operador, QString("ADM"));
    QCOMPARE(last->diferencia(), c.diferencia());
    QCOMPARE(last->cuando, when);
}

void TestClosing::eachClosingStartsWhereTheLastEnded()
{
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    // A document stored before payments were kept (number 1): no register, no closing takes it.
    run(db, "INSERT INTO DOCUMENTOS (IDF, NUMERO, TOTAL, LETRA) VALUES (0, 0, 99.00, 'C')");
    sell(db, "CAJA1", m("10.00"), cash("10.00"));
    sell(db, "CAJA1", m("20.00"), cash("50.00", "30.00"));

    const CierreCaja visto1 = cierre::pendiente(db, "CAJA1");
    QCOMPARE(visto1.fondo, Money()); // the first closing has no float to propose
    // A sale while the operator counts waits for the next closing: what was shown is stored.
    sell(db, "CAJA1", m("5.00"), cash("5.00"));
    const CierreCaja c1 = cierre::guardar(db, visto1, m("40.00"), m("70.00"), kOperador);
    QCOMPARE(summary(c1), QString("1|2|2|3|60.00|30.00|0.00"));

    // The same view stored again is refused: that closing is done.
    QVERIFY_THROWS_EXCEPTION(DbError,
                             cierre::guardar(db, visto1, m("40.00"), m("70.00"), kOperador));
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM CIERRES_CAJA").toInt(), 1);

    sell(db, "CAJA1", m("7.00"), card("7.00"));
    const CierreCaja visto2 = cierre::pendiente(db, "CAJA1");
    QCOMPARE(visto2.fondo, m("40.00")); // the last closing's float is proposed
    QCOMPARE(visto2.desdeIdf, c1.hastaIdf);
    const CierreCaja c2 = cierre::guardar(db, visto2, visto2.fondo, m("45.00"), kOperador);
    QCOMPARE(summary(c2), QString("2|2|4|5|5.00|0.00|7.00"));

    // Nothing sold since: an empty closing that ends where the last one did.
    const CierreCaja c3 = cierre::guardar(db, cierre::pendiente(db, "CAJA1"), m("40.00"),
                                          m("40.00"), kOperador);
    QCOMPARE(summary(c3), QString("3|0|-|-|0.00|0.00|0.00"));
    QCOMPARE(c3.hastaIdf, c2.hastaIdf);
    QCOMPARE(cierre::pendiente(db, "CAJA1").desdeIdf, c2.hastaIdf);
}

void TestClosing::twoRegistersCloseSeparately_data()
{
    testdb::embeddedAndServer();
}

void TestClosing::twoRegistersCloseSeparately()
{
    QFETCH(bool, server);
    if (server)
        SKIP_WITHOUT_SERVER();
    TestDatabase t;
    if (server)
        t.dm.close(); // the embedded engine would keep the file to itself
    const DatabaseSettings settings = TestDatabase::settingsFor(t.path, server);
    // Two registers, each on its own connection to the one database; documents 1 and 3 are the
    // first register's, 2 and 4 the second's.
    Tdm first(QStringLiteral("caja1")), second(QStringLiteral("caja2"));
    first.open(settings);
    second.open(settings);
    const QSqlDatabase &uno = first.DB;
    const QSqlDatabase &dos = second.DB;
    sell(uno, "CAJA1", m("10.00"), cash("10.00"));
    sell(dos, "CAJA2", m("200.00"), card("200.00"));
    sell(uno, "CAJA1", m("30.00"), both("10.00", "20.00"));
    sell(dos, "CAJA2", m("4.00"), cash("5.00", "1.00"));

    const CierreCaja c1 = cierre::guardar(uno, cierre::pendiente(uno, "CAJA1"), Money(),
                                          m("20.00"), kOperador);
    QCOMPARE(summary(c1), QString("1|2|1|3|20.00|0.00|20.00"));

    // The other register still has all its sales to close, and numbers its own closings.
    const CierreCaja visto2 = cierre::pendiente(dos, "CAJA2");
    sell(uno, "CAJA1", m("1.00"), cash("1.00"));
    const CierreCaja c2 = cierre::guardar(dos, visto2, m("10.00"), m("14.00"), kOperador);
    QCOMPARE(summary(c2), QString("1|2|2|4|5.00|1.00|200.00"));
    QCOMPARE(c2.diferencia(), Money());

    QCOMPARE(summary(cierre::pendiente(uno, "CAJA1")), QString("2|1|5|5|1.00|0.00|0.00"));
    QCOMPARE(summary(cierre::pendiente(dos, "CAJA2")), QString("2|0|-|-|0.00|0.00|0.00"));
}

void TestClosing::closingIsNeverChanged()
{
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    sell(db, "CAJA1", m("10.00"), cash("10.00"));
    cierre::guardar(db, cierre::pendiente(db, "CAJA1"), Money(), m("10.00"), kOperador);
    // The counted amount, the range of documents, the row itself.
    for (const char *statement : {"UPDATE CIERRES_CAJA SET CONTADO = CONTADO + 10",
                                  "UPDATE CIERRES_CAJA SET HASTA_IDF = 0", "DELETE FROM CIERRES_CAJA"}) {
        try {
            run(db, statement);
            QFAIL(statement);
        } catch (const DbError &e) {
            QVERIFY2(e.fullText().contains("no se modifica ni se borra"), qPrintable(e.fullText()));
        }
        QCOMPARE(scalar(db, "SELECT COUNT(*) || '|' || MAX(CONTADO) || '|' || MAX(HASTA_IDF) "
                            "FROM CIERRES_CAJA")
                     .toString(),
                 QString("1|10.00|1"));
    }
}

void TestClosing::closingDialog()
{
    CounterFixture f;
    const QSqlDatabase &db = f.t.dm.DB;
    sell(db, "CAJA1", m("100.00"), both("50.00", "60.00", "10.00"));
    sell(db, "CAJA1", m("20.00"), cash("20.00"));
    sell(db, "CAJA2", m("999.00"), cash("999.00"));
    TFcierre dlg(db, f.options, kOperador);
    QSignalSpy stored(&dlg, &TFcierre::cierreGuardado);
    windowdriver::showOnScreen(&dlg);
    QCOMPARE(dlg.LCaja->text(), QString("Caja CAJA1 — cierre Nº 1"));
    QCOMPARE(dlg.LComprobantes->text(), QString("2, del Nº 1 al Nº 2"));
    QCOMPARE(dlg.EFondo->text(), QString("0,00"));
    QCOMPARE(dlg.LEfectivo->text(), QString("70,00"));
    QCOMPARE(dlg.LVuelto->text(), QString("10,00"));
    QCOMPARE(dlg.LTarjeta->text(), QString("60,00"));
    QCOMPARE(dlg.LEsperado->text(), QString("60,00"));
    QVERIFY(!dlg.Btn_cerrar->isEnabled()); // nothing counted yet
    QCOMPARE(dlg.focusWidget(), dlg.EContado);

    dlg.EFondo->selectAll();
    QTest::keyClicks(dlg.EFondo, "100");
    QCOMPARE(dlg.LEsperado->text(), QString("160,00"));
    QTest::keyClicks(dlg.EContado, "150,00");
    QCOMPARE(dlg.LDiferencia->text(), QString("-10,00"));
    QVERIFY(dlg.Btn_cerrar->isEnabled());

    QString question;
    windowdriver::answerNextBox("&No", &question);
    dlg.Btn_cerrar->click();
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM CIERRES_CAJA").toInt(), 0);
    QVERIFY(dlg.isVisible());
    windowdriver::answerNextBox("&Si", &question);
    dlg.Btn_cerrar->click();
    QCOMPARE(question, QString("¿Guardar el cierre Nº 1 de la caja CAJA1? Un cierre "
                                       "guardado no se puede modificar."));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(stored.size(), 1);
    const auto c = stored.first().first().value<CierreCaja>();
    QCOMPARE(c.diferencia(), m("-10.00"));
    QCOMPARE(scalar(db, "SELECT CAST(DIFERENCIA AS VARCHAR(24)) FROM CIERRES_CAJA "
                        "WHERE CAJA = 'CAJA1'").toString(),
             QString("-10.00"));

    // Shown again: the next closing, proposing the float just used.
    dlg.show();
    QCOMPARE(dlg.LCaja->text(), QString("Caja CAJA1 — cierre Nº 2"));
    QCOMPARE(dlg.LComprobantes->text(), QString("ninguno desde el último cierre"));
    QCOMPARE(dlg.EFondo->text(), QString("100,00"));
    QVERIFY(dlg.EContado->text().isEmpty());
}

void TestClosing::closingTicketThroughRealQueue()
{
    if (QPrinterInfo::printerInfo(QStringLiteral("TarvoPDF")).isNull())
        QFAIL("the queue TarvoPDF is missing: run scripts/test-services.sh");
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    run(db, "UPDATE EMPRESA SET NOMBRE = 'ALMACÉN LA ESQUINA'");
    // A register name of this run's own, so another program printing on the queue cannot pass
    // for us.
    const QString caja = QStringLiteral("C%1").arg(QCoreApplication::applicationPid());
    sell(db, caja, m("7.30"), cash("10.00", "2.70"));
    sell(db, caja, m("4.00"), card("4.00"));
    const CierreCaja c = cierre::guardar(db, cierre::pendiente(db, caja), m("20.00"),
                                         m("17.30"), kOperador);

    const QString out = QStringLiteral("/tmp/tarvo-print/TarvoPDF.pdf");
    QFile::remove(out);
    reports::PrintHooks hooks;
    hooks.printDialog = [&](QPrinter &printer, QWidget *) {
        printer.setPrinterName(QStringLiteral("TarvoPDF"));
        return true;
    };
    const reports::PrintResult r
        = reports::ImprimirCierre(cierre::datosTicket(db, c), nullptr, hooks);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.outcome, reports::PrintOutcome::Printed);
    QTRY_VERIFY_WITH_TIMEOUT(pdfText(out).contains(caja), 60000);
    const QString text = pdfText(out);
    for (const char *s : {"ALMACÉN LA ESQUINA", "CIERRE DE CAJA", "Fondo inicial", "20,00",
                          "Efectivo esperado", "27,30", "17,30", "DIFERENCIA", "-10,00",
                          "Total tarjetas", "4,00", "Hasta el Nº:"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
}

QTEST_MAIN(TestClosing)
#include "test_closing.moc"
