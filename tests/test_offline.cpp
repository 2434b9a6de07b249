#include "Checkout.h"
#include "CounterFixture.h"
#include "DbError.h"
#include "Journal.h"
#include "JournalKills.h"
#include "JournalSender.h"
#include "LocalCopy.h"
#include "Login.h"
#include "OfflineRegister.h"
#include "OpenSale.h"
#include "PrivateServer.h"
#include "ProgramFixture.h"
#include "RegisterSeries.h"
#include "SaleStore.h"
#include "TFART.h"
#include "TFConfig_gral.h"
#include "TFMain.h"
#include "TFcierre.h"
#include "TFclientes.h"
#include "TFconfig.h"
#include "TFcopias.h"
#include "TFempre.h"
#include "TFmedios.h"
#include "TFuser.h"
#include "TFventas.h"
#include "TestDatabase.h"
#include "WindowDriver.h"

#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

#include <memory>

using testdb::scalar;

namespace {

// The database of settings, given the counter's articles.
DatabaseSettings withArticles(const DatabaseSettings &settings)
{
    Tdm dm(QStringLiteral("articulos"));
    dm.open(settings);
    counterfixture::addArticles(dm.DB);
    dm.close();
    return settings;
}

// A fresh database on the test's own server, reached through the given port, with the counter's
// articles.
DatabaseSettings shopOnOwnServer(int port)
{
    return withArticles(PrivateServer::freshDatabase(port));
}

// A register's local copy: a database of the program's own with the same articles, users and
// payment methods as the server's (the same rows, so the same keys).
DatabaseSettings filledLocalCopy()
{
    return withArticles(TestDatabase::settingsFor(TestDatabase::freshFile()));
}

// A filled local copy where the program looks for it (LocalCopy::file()).
bool placeLocalCopy()
{
    QFile::remove(LocalCopy::file());
    return QFile::copy(filledLocalCopy().database, LocalCopy::file());
}

// What a sale is stored with on a register of that name.
DatosDeCobro on(const QString &caja)
{
    DatosDeCobro d;
    d.caja = caja;
    return d;
}

// A register of the shop as the program wires it: the connection on the server, the checkout
// that stores through it and the register that turns to its local copy while the server is away.
struct Register
{
    Register(const QString &name, const DatabaseSettings &server, int serie)
        : dm(name)
        , local(filledLocalCopy())
    {
        dm.open(server);
        options.setCaja(name);
        QString problem = offline.iniciar(server, local, options.caja(), serie, serie);
        if (!problem.isEmpty())
            qFatal("%s", qPrintable(problem));
    }
    ~Register()
    {
        offline.disconnect();
        dm.close();
    }

    // As the cashier scans: the scan that finds the server gone fails with its message, and the
    // next one reads the local copy.
    Articulo scan(const QString &code)
    {
        try {
            return counterfixture::articulo(dm.DB, code);
        } catch (const DbError &) {
            QCoreApplication::processEvents();
            return counterfixture::articulo(dm.DB, code);
        }
    }

    // A sale of weighed articles (grams) and a unit one, paid partly by card and the rest in
    // cash with change; its number, as the ticket prints it.
    int sell(int i)
    {
        const Articulo leche = scan(QStringLiteral("779"));
        const Articulo pan = scan(QStringLiteral("123"));
        sale.addLine(SaleLine::article(leche, Quantity::fromUnits(100 + 7 * i)));
        if (i % 3 == 0)
            sale.addLine(SaleLine::article(pan, Quantity::fromUnits(1000)));
        sale.addLine(SaleLine::article(pan, Quantity::fromUnits(250 + i)));
        const QString stored =
            QStringLiteral("%1|%2").arg(sale.total().units()).arg(sale.rowCount());
        const Money card = Money::fromUnits(100);
        const Money cash = sale.total() - card + Money::fromUnits(500);
        const StoredDocument doc = checkout.cobrar(
            {{{2, card, QStringLiteral("REF%1").arg(i), 0}, {pagos::kEfectivo, cash, {}, 0}},
             false});
        sold.insert(doc.numero, stored + QStringLiteral("|1:%1 2:100").arg(cash.units()));
        grams += 100 + 7 * i + 250 + i + (i % 3 == 0 ? 1000 : 0);
        return doc.numero;
    }

    Tdm dm;
    DatabaseSettings local;
    IniFile ini{TestDatabase::scratchFolder() + QStringLiteral("/offline.ini")};
    Options options{ini};
    OpenSale sale;
    Usuario operador = testdb::kOperador;
    Checkout checkout{dm.DB, sale, operador, options,
                      CheckoutCalls{[this] { offline.ventaGuardada(); },
                                    {},
                                    {},
                                    {},
                                    [this] { return offline.pasarALocal(); }}};
    OfflineRegister offline{dm, [this] { return checkout.ultimoNumero(); }};
    // Number -> "total cents|lines|method:cents ..." of each sale stored.
    QMap<int, QString> sold;
    qint64 grams = 0;
};

// Every document of the database as "number|total cents|lines|method:cents ...", in number order.
QStringList storedOn(const QSqlDatabase &db)
{
    return testdb::rows(
        db, "SELECT D.NUMERO, CAST(D.TOTAL * 100 AS INTEGER), "
            "(SELECT COUNT(*) FROM DETALLE_DOC L WHERE L.IDFAC = D.IDF), "
            "(SELECT LIST(P.ID_MEDIO || ':' || CAST(P.IMPORTE * 100 AS INTEGER), ' ') "
            "FROM (SELECT ID_MEDIO, IMPORTE FROM PAGOS WHERE IDF = D.IDF ORDER BY ID_MEDIO) P) "
            "FROM DOCUMENTOS D ORDER BY D.NUMERO");
}

} // namespace

class TestOffline : public QObject
{
    Q_OBJECT

private slots:
    void serverStoppedMidDaySendsEverySaleOnce();
    void senderKilledWhileSendingLosesNothing();
    void commitAnswerLostWhileSendingStoresOnce();
    void saleStoredOnServerAndInTheJournalIsKeptOnce();
    void sentSaleKeepsWhatItWasStoredWith();
    void programWithoutServer_data();
    void programWithoutServer();
    void startedWhileServerIsAway();
    void seriesAreEachRegistersOwn_data();
    void seriesAreEachRegistersOwn();
    void seriesChosenWhenNotSet_data();
    void seriesChosenWhenNotSet();
    void damagedCopySendsOnlyTheRegistersOwn();
    void numberOutsideTheRegistersSeriesIsRefused_data();
    void numberOutsideTheRegistersSeriesIsRefused();
};

void TestOffline::serverStoppedMidDaySendsEverySaleOnce()
{
    PrivateServer server;
    if (const QString why = server.startForTest(); !why.isEmpty())
        QSKIP(qPrintable(why));
    const DatabaseSettings shop = shopOnOwnServer(PrivateServer::kPort);
    Register one(QStringLiteral("CAJA1"), shop, 1);
    Register two(QStringLiteral("CAJA2"), shop, 2);
    QSignalSpy oneStatus(&one.offline, &OfflineRegister::estado);
    QCOMPARE(one.sell(0), 10000001);
    QCOMPARE(two.sell(0), 20000001);
    QCOMPARE(one.sell(1), 10000002);

    server.stop();
    for (int i = 2; i < 102; ++i)
        one.sell(i);
    for (int i = 1; i < 51; ++i)
        two.sell(i);
    QVERIFY(one.offline.sinServidor());
    QVERIFY(two.offline.sinServidor());
    QCOMPARE(oneStatus.last().at(0).toString(),
             QString("Sin servidor: vendiendo con la copia local (100 ventas por enviar)"));
    QCOMPARE(one.offline.porEnviar(), 100);
    // The numbers printed while away go on from each register's last one, never meeting.
    QCOMPARE(one.sold.lastKey(), 10000102);
    QCOMPARE(two.sold.lastKey(), 20000051);
    QCOMPARE(one.sold.size() + two.sold.size(), 153);

    QVERIFY2(server.start(), qPrintable(server.log()));
    QTRY_VERIFY_WITH_TIMEOUT(!one.offline.sinServidor() && !two.offline.sinServidor(), 60000);
    QCOMPARE(oneStatus.last().at(0).toString(), QString());
    QVERIFY(!one.dm.DB.databaseName().contains(one.local.database));

    QStringList expected;
    for (const QMap<int, QString> *sold : {&one.sold, &two.sold})
        for (auto s = sold->cbegin(); s != sold->cend(); ++s)
            expected << QString::number(s.key()) + QLatin1Char('|') + s.value();
    QCOMPARE(storedOn(one.dm.DB), expected);
    QCOMPARE(scalar(one.dm.DB, "SELECT CAST(SUM(CANTIDAD_V) AS VARCHAR(24)) FROM ARTICULOS "
                               "WHERE CODIGO IN ('779', '123')")
                 .toString(),
             Quantity::fromUnits(one.grams + two.grams).toString(QLocale::c()));
    // Back on the server, each register's series goes on after what it sold away.
    QCOMPARE(one.sell(200), 10000103);
    QCOMPARE(two.sell(200), 20000052);
}

// The sender killed at random moments, a few times ("tarvo_stress journal" runs it long).
void TestOffline::senderKilledWhileSendingLosesNothing()
{
    SKIP_WITHOUT_SERVER();
    const QString server = TestDatabase::scratchFolder() + QStringLiteral("/envio-servidor.gdb");
    const QString local = TestDatabase::scratchFolder() + QStringLiteral("/envio-copia.gdb");
    for (const QString &file : {server, local}) {
        QFile::remove(file);
        stress::createDatabase(file);
    }
    const stress::JournalKillFigures f = stress::journalKillRun(
        TARVO_SEND_JOURNAL, QStringLiteral("localhost:") + server, local, 100, 5, 20261214);
    QVERIFY2(f.clean(), qPrintable(f.summary() + QLatin1Char(' ') + f.error));
    QCOMPARE(f.sales, 100);
    QVERIFY2(f.kills > 0, qPrintable(f.summary()));
    QCOMPARE(f.last.documents, 100);
}

void TestOffline::commitAnswerLostWhileSendingStoresOnce()
{
    PrivateServer server;
    if (const QString why = server.startForTest(); !why.isEmpty())
        QSKIP(qPrintable(why));
    CommitCutter cutter;
    const DatabaseSettings shop = shopOnOwnServer(CommitCutter::kPort);
    const DatabaseSettings localSettings = filledLocalCopy();
    Tdm server_(QStringLiteral("servidor"));
    server_.open(shop);
    Tdm local(QStringLiteral("local"));
    local.open(localSettings);
    serieCaja::continuarLocal(local.DB, QStringLiteral("CAJA1"), 1,
                              serieCaja::registrar(server_.DB, QStringLiteral("CAJA1"), 1));
    QStringList tokens;
    for (int i = 0; i < 3; ++i) {
        OpenSale sale;
        sale.addLine(SaleLine::article(counterfixture::articulo(local.DB, "779"),
                                       Quantity::fromUnits(333 + i)));
        GuardarDocumento(local.DB, sale, testdb::kOperador, on(QStringLiteral("CAJA1")));
        tokens << sale.token();
    }

    cutter.arm();
    QCOMPARE(journal::enviar(server_.DB, local.DB, {QStringLiteral("CAJA1"), 1, 1}), 3);
    QVERIFY(cutter.hasCut());
    QCOMPARE(journal::pendientes(local.DB), 0);
    QCOMPARE(testdb::rows(server_.DB, "SELECT NUMERO, TOKEN_VENTA FROM DOCUMENTOS ORDER BY NUMERO"),
             QStringList({"10000001|" + tokens.at(0), "10000002|" + tokens.at(1),
                          "10000003|" + tokens.at(2)}));
    QCOMPARE(scalar(server_.DB, "SELECT CAST(CANTIDAD_V AS VARCHAR(24)) FROM ARTICULOS "
                                "WHERE CODIGO = '779'")
                 .toString(),
             QString("1.002"));
    server_.close();
    local.close();
}

// A store whose answer was lost with the server is stored in the journal as well, under the same
// token and the same number (the register's next): sending it finds it on the server and only
// takes it out of the journal.
void TestOffline::saleStoredOnServerAndInTheJournalIsKeptOnce()
{
    TestDatabase server(QStringLiteral("servidor"));
    counterfixture::addArticles(server.dm.DB);
    Tdm local(QStringLiteral("local"));
    local.open(filledLocalCopy());
    const int ultimo = serieCaja::registrar(server.dm.DB, QStringLiteral("CAJA1"), 3);
    serieCaja::continuarLocal(local.DB, QStringLiteral("CAJA1"), 3, ultimo);
    OpenSale sale;
    sale.addLine(
        SaleLine::article(counterfixture::articulo(local.DB, "123"), Quantity::fromUnits(1500)));
    const StoredDocument onServer = GuardarDocumento(server.dm.DB, sale, testdb::kOperador,
                                                     on(QStringLiteral("CAJA1")));
    const StoredDocument inJournal = GuardarDocumento(local.DB, sale, testdb::kOperador,
                                                      on(QStringLiteral("CAJA1")));
    QCOMPARE(inJournal.numero, onServer.numero);
    QCOMPARE(onServer.numero, 30000001);

    QCOMPARE(journal::enviar(server.dm.DB, local.DB, {QStringLiteral("CAJA1"), 3, 3}), 1);
    QCOMPARE(journal::pendientes(local.DB), 0);
    QCOMPARE(scalar(server.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 1);
    QCOMPARE(scalar(server.dm.DB, "SELECT CAST(CANTIDAD_V AS VARCHAR(24)) FROM ARTICULOS "
                                  "WHERE CODIGO = '123'")
                 .toString(),
             QString("1.500"));
    local.close();
}

// An invoice made while the server was away reaches it as it was made: its customer, operator,
// date and time, number, payments, and its row for the tax authority, pending, for the queue.
void TestOffline::sentSaleKeepsWhatItWasStoredWith()
{
    TestDatabase server(QStringLiteral("servidor"));
    Tdm local(QStringLiteral("local"));
    local.open(filledLocalCopy());
    counterfixture::addArticles(server.dm.DB);
    for (const QSqlDatabase &db : {server.dm.DB, local.DB}) {
        QCOMPARE(testdb::addCustomer(db, {0, QStringLiteral("PÉREZ"), {}, {}}), 2);
        testdb::addUser(db, {2, QStringLiteral("ANA")});
    }
    serieCaja::registrar(server.dm.DB, QStringLiteral("CAJA4"), 4);
    serieCaja::continuarLocal(local.DB, QStringLiteral("CAJA4"), 4, 41);
    OpenSale sale;
    sale.addLine(
        SaleLine::article(counterfixture::articulo(local.DB, "999"), counterfixture::units(1)));
    sale.setDocument(QStringLiteral("B"), 2, QStringLiteral("PÉREZ"));
    DatosDeCobro datos = on(QStringLiteral("CAJA4"));
    datos.pago = PagoDocumento::de({{3, Money::fromUnits(12345678), QStringLiteral("VISA"), 6}},
                                   sale.total());
    datos.fiscal = FiscalDocument{4, 6, 96, QStringLiteral("20123456"), 5, 0};
    const QDateTime when(QDate(2026, 12, 14), QTime(7, 5, 9));
    GuardarDocumento(local.DB, sale, {2, QStringLiteral("ANA"), QStringLiteral("VENDEDOR")}, datos,
                     when);

    QCOMPARE(journal::enviar(server.dm.DB, local.DB, {QStringLiteral("CAJA4"), 4, 4}), 1);
    QCOMPARE(testdb::rows(server.dm.DB,
                          "SELECT NUMERO, TRIM(LETRA), ID_CLIENTE, ID_OPERADOR, FECHA, HORA, CAJA, "
                          "TOKEN_VENTA, TOTAL FROM DOCUMENTOS"),
             QStringList(
                 {"40000042|B|2|2|2026-12-14|07:05:09.000|CAJA4|" + sale.token() + "|123456.78"}));
    QCOMPARE(testdb::rows(server.dm.DB, "SELECT ID_MEDIO, IMPORTE, REFERENCIA, CUOTAS FROM PAGOS"),
             QStringList({"3|123456.78|VISA|6"}));
    QCOMPARE(
        testdb::rows(server.dm.DB,
                     "SELECT PTO_VTA, CBTE_TIPO, DOC_TIPO, DOC_NRO, CONDICION_IVA, TRIM(ESTADO), "
                     "CAJA FROM COMPROBANTES_FISCALES"),
        QStringList({"4|6|96|20123456|5|P|CAJA4"}));
    QCOMPARE(journal::pendientes(local.DB), 0);
    local.close();
}

void TestOffline::programWithoutServer_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("told"); // "" when the window opens
    const QString needs = OfflineLink::kNecesitaServidor;
    QTest::newRow("users") << "usuarios" << needs;
    QTest::newRow("articles") << "precios" << needs;
    QTest::newRow("customers") << "clientes" << needs;
    QTest::newRow("payment methods") << "medios" << needs;
    QTest::newRow("shop's data") << "empresa" << needs;
    QTest::newRow("backup") << "copia" << needs;
    QTest::newRow("day's report") << "ventas" << needs;
    QTest::newRow("till closing")
        << "cierre"
        << "Ventas de esta caja guardadas sin servidor y todavía no enviadas: 1. El cierre de "
           "caja se puede hacer cuando estén en el servidor.";
    QTest::newRow("general options, in the settings file") << "generales"
                                                           << "";
}

// The whole program on a server that goes away: the counter goes on selling from the local copy,
// the status line counts the sale, and the windows that need the server say so and stay shut.
void TestOffline::programWithoutServer()
{
    QFETCH(QString, window);
    QFETCH(QString, told);
    PrivateServer server;
    if (const QString why = server.startForTest(); !why.isEmpty())
        QSKIP(qPrintable(why));
    const DatabaseSettings shop = shopOnOwnServer(PrivateServer::kPort);
    QVERIFY(placeLocalCopy());
    programfixture::Program p(QStringLiteral("CAJA1"), shop);
    p.usuario = testdb::kOperador;
    QCOMPARE(p.offline.apply(p.options.caja()), QString());
    p.FMain->show();

    server.stop();
    const Quantity grams = Quantity::fromUnits(1250);
    // The scan that finds the server gone is answered by the copy: the cashier sees no error.
    QVERIFY(p.counter.IngresarCodigo(QStringLiteral("779"), grams, 0).added);
    QVERIFY(p.offline.sinServidor());
    QVERIFY(p.counter.IngresarCodigo(QStringLiteral("779"), grams, 0).added);
    const StoredDocument doc = p.checkout.cobrar({{}, false});
    QCOMPARE(doc.numero, 10000001);
    QCOMPARE(p.FMain->statusBar()->currentMessage(),
             QString("Sin servidor: vendiendo con la copia local (1 ventas por enviar)"));
    windowdriver::shoot(p.FMain, QStringLiteral("sin-servidor"));

    QWidget *const windows[] = {p.Fuser,   p.FART,    p.Fclientes, p.Fmedios,     p.Fempre,
                                p.Fcopias, p.Fventas, p.Fcierre,   p.FConfig_gral};
    QString shown;
    windowdriver::answerNextBox(QStringLiteral("OK"), &shown);
    const QHash<QString, std::function<void()>> open{
        {"usuarios", [&] { emit p.Fconfig->usuariosRequested(); }},
        {"precios", [&] { emit p.Fconfig->preciosRequested(); }},
        {"clientes", [&] { emit p.Fconfig->clientesRequested(); }},
        {"medios", [&] { emit p.Fconfig->mediosRequested(); }},
        {"empresa", [&] { emit p.Fconfig->empresaRequested(); }},
        {"copia", [&] { emit p.Fconfig->copiaRequested(); }},
        {"ventas", [&] { emit p.FMain->cierreRequested(); }},
        {"cierre", [&] { emit p.Fconfig->cierreRequested(); }},
        {"generales", [&] { emit p.Fconfig->generalesRequested(); }},
    };
    open.value(window)();
    QCOMPARE(shown, told);
    for (QWidget *w : windows)
        if (w != static_cast<QWidget *>(p.FConfig_gral))
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    QCOMPARE(p.FConfig_gral->isVisible(), told.isEmpty());
}

void TestOffline::seriesAreEachRegistersOwn_data()
{
    QTest::addColumn<QString>("caja");
    QTest::addColumn<int>("serie");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    QTest::addColumn<int>("ultimo");
    QTest::newRow("its own again") << "CAJA1" << 1 << "" << 2;
    QTest::newRow("another's") << "CAJA2" << 1 << "ya es de la caja CAJA1" << 0;
    QTest::newRow("a free one") << "CAJA2" << 2 << "" << 0;
    QTest::newRow("moving to another") << "CAJA1" << 7 << "" << 0;
    QTest::newRow("none") << "CAJA2" << 0 << "debe ir de 1 a 213" << 0;
    QTest::newRow("past the last") << "CAJA2" << 214 << "debe ir de 1 a 213" << 0;
}

void TestOffline::seriesAreEachRegistersOwn()
{
    QFETCH(QString, caja);
    QFETCH(int, serie);
    QFETCH(QString, refusal);
    QFETCH(int, ultimo);
    TestDatabase t;
    counterfixture::addArticles(t.dm.DB);
    QCOMPARE(serieCaja::registrar(t.dm.DB, QStringLiteral("CAJA1"), 1), 0);
    // Two sales of CAJA1 in its series; one of a register without a series keeps the shared one.
    for (const char *c : {"CAJA1", "CAJA1", "CAJA9"}) {
        OpenSale sale;
        sale.addLine(
            SaleLine::article(counterfixture::articulo(t.dm.DB, "779"), counterfixture::units(1)));
        GuardarDocumento(t.dm.DB, sale, testdb::kOperador, on(QString::fromLatin1(c)));
    }
    QCOMPARE(testdb::rows(t.dm.DB, "SELECT CAJA, NUMERO FROM DOCUMENTOS ORDER BY IDF"),
             QStringList({"CAJA1|10000001", "CAJA1|10000002", "CAJA9|3"}));

    const QStringList before = testdb::rows(t.dm.DB, "SELECT * FROM SERIES_CAJA ORDER BY SERIE");
    try {
        QCOMPARE(serieCaja::registrar(t.dm.DB, caja, serie), ultimo);
        QVERIFY2(refusal.isEmpty(), "a series was given that is not the register's to take");
    } catch (const DbError &e) {
        QVERIFY2(!refusal.isEmpty(), qPrintable(e.fullText()));
        QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
        QCOMPARE(testdb::rows(t.dm.DB, "SELECT * FROM SERIES_CAJA ORDER BY SERIE"), before);
        return;
    }
    // The register's next sale takes the next number of the series it has now.
    OpenSale sale;
    sale.addLine(
        SaleLine::article(counterfixture::articulo(t.dm.DB, "123"), counterfixture::units(1)));
    QCOMPARE(GuardarDocumento(t.dm.DB, sale, testdb::kOperador, on(caja)).numero,
             serie * serieCaja::kTamano + ultimo + 1);
}

// A register restarted during an outage opens its local copy, logs in there and sells on after
// the last number it gave on the server; its sales reach the server once it is back.
void TestOffline::startedWhileServerIsAway()
{
    PrivateServer server;
    if (const QString why = server.startForTest(); !why.isEmpty())
        QSKIP(qPrintable(why));
    const DatabaseSettings shop = shopOnOwnServer(PrivateServer::kPort);
    QVERIFY(placeLocalCopy());
    const Quantity grams = Quantity::fromUnits(750);
    {
        programfixture::Program p(QStringLiteral("CAJA1"), shop);
        p.usuario = testdb::kOperador;
        QCOMPARE(p.offline.apply(p.options.caja()), QString());
        for (int i = 0; i < 2; ++i) {
            QVERIFY(p.counter.IngresarCodigo(QStringLiteral("779"), grams, 0).added);
            p.checkout.cobrar({{}, false});
        }
        QCOMPARE(p.checkout.ultimoNumero(), 10000002);
    }
    server.stop();

    programfixture::Program p(QStringLiteral("CAJA1"), shop);
    QVERIFY(p.dm.DB.databaseName().contains(QFileInfo(LocalCopy::file()).fileName()));
    QVERIFY(login::check(p.dm.DB, QStringLiteral("ADM"), QStringLiteral("958")));
    p.usuario = testdb::kOperador;
    QCOMPARE(p.offline.apply(p.options.caja()), QString());
    QVERIFY(p.offline.sinServidor());
    QVERIFY(p.counter.IngresarCodigo(QStringLiteral("779"), grams, 0).added);
    QCOMPARE(p.checkout.cobrar({{}, false}).numero, 10000003);
    QCOMPARE(p.FMain->statusBar()->currentMessage(),
             QString("Sin servidor: vendiendo con la copia local (1 ventas por enviar)"));

    QVERIFY2(server.start(), qPrintable(server.log()));
    QTRY_VERIFY_WITH_TIMEOUT(!p.offline.sinServidor(), 60000);
    QCOMPARE(testdb::rows(p.dm.DB, "SELECT NUMERO FROM DOCUMENTOS ORDER BY NUMERO"),
             QStringList({"10000001", "10000002", "10000003"}));
    QVERIFY(p.counter.IngresarCodigo(QStringLiteral("779"), grams, 0).added);
    QCOMPARE(p.checkout.cobrar({{}, false}).numero, 10000004);
}

// Registers that never set a series (all on point of sale 1, invoicing off) each get one of
// their own instead of refusing each other.
void TestOffline::seriesChosenWhenNotSet_data()
{
    QTest::addColumn<QString>("caja");
    QTest::addColumn<int>("preferida");
    QTest::addColumn<int>("serie");
    QTest::newRow("its own already") << "CAJA1" << 5 << 1;
    QTest::newRow("its point of sale, held") << "CAJA3" << 1 << 3;
    QTest::newRow("its point of sale, free") << "CAJA3" << 7 << 7;
    QTest::newRow("a point of sale past the last") << "CAJA3" << 500 << 3;
}

void TestOffline::seriesChosenWhenNotSet()
{
    QFETCH(QString, caja);
    QFETCH(int, preferida);
    QFETCH(int, serie);
    TestDatabase t;
    serieCaja::registrar(t.dm.DB, QStringLiteral("CAJA1"), 1);
    serieCaja::registrar(t.dm.DB, QStringLiteral("CAJA2"), 2);
    QCOMPARE(serieCaja::elegir(t.dm.DB, caja, preferida), serie);
    QCOMPARE(serieCaja::registrar(t.dm.DB, caja, serie), 0);
}

// A local copy whose journal was damaged: one sale names another register, in that register's
// series, with its point of sale; one is this register's, in its series, with another point of
// sale. Both reach the server as this register's own, and the other register's series is left
// where it was.
void TestOffline::damagedCopySendsOnlyTheRegistersOwn()
{
    TestDatabase server(QStringLiteral("servidor"));
    counterfixture::addArticles(server.dm.DB);
    Tdm local(QStringLiteral("local"));
    local.open(filledLocalCopy());
    QCOMPARE(serieCaja::registrar(server.dm.DB, QStringLiteral("CAJA1"), 1), 0);
    QCOMPARE(serieCaja::registrar(server.dm.DB, QStringLiteral("CAJA2"), 2), 0);
    const auto store = [&](const char *caja, int serie, int ultimo, int ptoVta) {
        serieCaja::continuarLocal(local.DB, QString::fromLatin1(caja), serie, ultimo);
        OpenSale sale;
        sale.addLine(
            SaleLine::article(counterfixture::articulo(local.DB, "779"), counterfixture::units(1)));
        sale.setDocument(QStringLiteral("B"), 1, OpenSale::kInitialCustomer);
        DatosDeCobro datos = on(QString::fromLatin1(caja));
        datos.fiscal = FiscalDocument{ptoVta, 6, 99, QStringLiteral("0"), 5, 0};
        return GuardarDocumento(local.DB, sale, testdb::kOperador, datos).numero;
    };
    QCOMPARE(store("CAJA2", 2, 499, 2), 20000500);
    QCOMPARE(store("CAJA1", 1, 6, 9), 10000007);

    QCOMPARE(journal::enviar(server.dm.DB, local.DB, {QStringLiteral("CAJA1"), 1, 1}), 2);
    QCOMPARE(testdb::rows(server.dm.DB, "SELECT NUMERO, CAJA FROM DOCUMENTOS ORDER BY IDF"),
             QStringList({"10000001|CAJA1", "10000007|CAJA1"}));
    QCOMPARE(
        testdb::rows(server.dm.DB, "SELECT PTO_VTA, CAJA FROM COMPROBANTES_FISCALES ORDER BY IDF"),
        QStringList({"1|CAJA1", "1|CAJA1"}));
    QCOMPARE(testdb::rows(server.dm.DB, "SELECT SERIE, CAJA, ULTIMO FROM SERIES_CAJA ORDER BY 1"),
             QStringList({"1|CAJA1|7", "2|CAJA2|0"}));
    QCOMPARE(journal::pendientes(local.DB), 0);
    local.close();
}

void TestOffline::numberOutsideTheRegistersSeriesIsRefused_data()
{
    // CAJA1 numbers in series 1, CAJA2 in series 2, CAJA9 has no series (the shared numbering).
    QTest::addColumn<QString>("caja"); // empty: none named
    QTest::addColumn<int>("numero");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QStringList>("series"); // SERIES_CAJA afterwards
    const QStringList untouched{"1|CAJA1|3", "2|CAJA2|5"};
    QTest::newRow("its own series")
        << "CAJA1" << 10000009 << true << QStringList{"1|CAJA1|9", "2|CAJA2|5"};
    QTest::newRow("its own series, behind its last") << "CAJA1" << 10000002 << true << untouched;
    QTest::newRow("another register's series") << "CAJA1" << 20000050 << false << untouched;
    QTest::newRow("number 0 of its series") << "CAJA1" << 10000000 << false << untouched;
    QTest::newRow("the shared numbering") << "CAJA1" << 5 << false << untouched;
    QTest::newRow("negative") << "CAJA1" << -10000001 << false << untouched;
    QTest::newRow("highest number there is") << "CAJA2" << 2147483647 << false << untouched;
    QTest::newRow("no series, a series' number") << "CAJA9" << 20000050 << false << untouched;
    QTest::newRow("no series, the shared numbering") << "CAJA9" << 50 << true << untouched;
    QTest::newRow("no register, a series' number") << "" << 10000001 << false << untouched;
}

// Through the server, as a register's sender reaches it: the documents' trigger keeps a number
// given only when it is of the register's own series.
void TestOffline::numberOutsideTheRegistersSeriesIsRefused()
{
    SKIP_WITHOUT_SERVER();
    QFETCH(QString, caja);
    QFETCH(int, numero);
    QFETCH(bool, kept);
    QFETCH(QStringList, series);
    Tdm dm(QStringLiteral("serie-servidor"));
    dm.open(TestDatabase::settingsFor(TestDatabase::freshFile(), true));
    serieCaja::registrar(dm.DB, QStringLiteral("CAJA1"), 1);
    serieCaja::registrar(dm.DB, QStringLiteral("CAJA2"), 2);
    testdb::run(dm.DB, "UPDATE SERIES_CAJA SET ULTIMO = SERIE * 2 + 1");
    const QString insert = "INSERT INTO DOCUMENTOS (IDF, NUMERO, LETRA, CAJA) "
                           "VALUES (0, :n, 'C', :c)";
    const QVariant named = caja.isEmpty() ? QVariant() : QVariant(caja);
    try {
        testdb::run(dm.DB, insert, {{":n", numero}, {":c", named}});
        QVERIFY2(kept, "a number outside the register's series was kept");
        QCOMPARE(scalar(dm.DB, "SELECT NUMERO FROM DOCUMENTOS").toInt(), numero);
    } catch (const DbError &e) {
        QVERIFY2(!kept, qPrintable(e.fullText()));
        QVERIFY2(e.fullText().contains(
                     "El número del comprobante no es de la serie de numeración de su caja."),
                 qPrintable(e.fullText()));
        QCOMPARE(scalar(dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 0);
    }
    QCOMPARE(testdb::rows(dm.DB, "SELECT SERIE, CAJA, ULTIMO FROM SERIES_CAJA ORDER BY 1"), series);
    // A number left to the trigger still takes the next of the register's series.
    testdb::run(dm.DB, insert, {{":n", 0}, {":c", "CAJA2"}});
    QCOMPARE(scalar(dm.DB, "SELECT MAX(NUMERO) FROM DOCUMENTOS WHERE CAJA = 'CAJA2'").toInt(),
             20000006);
    dm.close();
}

QTEST_MAIN(TestOffline)
#include "test_offline.moc"
