// A register's local copy of the shop's server: the first copy, the refreshes by the change
// counter, the logins against it, and the server going away. Each case runs against a fresh
// database on the shared server, as several registers do.
#include "Articles.h"
#include "CounterFixture.h"
#include "DbError.h"
#include "LocalCopy.h"
#include "LocalRefresh.h"
#include "ReadingConnection.h"
#include "SaleStore.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using counterfixture::units;
using testdb::rows;
using testdb::run;
using testdb::scalar;

namespace {

// What the copy must hold of each copied table, as text, in key order.
const QStringList kCopiedRows = {
    "SELECT ID, CODIGO, DESCRIPCION, CAST(COSTO AS VARCHAR(24)), CAST(PRECIO_VTA AS VARCHAR(24)), "
    "CAST(PRECIO_VTA_2 AS VARCHAR(24)), CAST(IVA AS VARCHAR(24)), ID_RUBRO, COD_EXTRA, "
    "IIF(FOTO IS NULL, 0, 1) FROM ARTICULOS ORDER BY ID",
    "SELECT ID, DESCRIPCION FROM ARTICULOS_BUSQUEDA ORDER BY ID",
    "SELECT ID, RUBRO FROM RUBRO ORDER BY ID",
    "SELECT ID, NOMBRES, APELLIDOS, TIPODOC, NUMDOC, TIPO_RESPONSABLE, DOMICILIO, TELEFONO, "
    "LISTA_PRE, CAST(LIMITE_CREDITO AS VARCHAR(24)), DOC_TIPO, DOC_NRO, CONDICION_IVA "
    "FROM CLIENTES ORDER BY ID",
    "SELECT ID, NOMBRE, TIPO, CLAVE FROM USUARIOS ORDER BY ID",
    "SELECT NOMBRE, LOCALIDAD, DIRECCION, TELEFONOS, EMAIL, WEB, CAST(LOGO AS VARCHAR(64)), CUIT, "
    "CONDICION_IVA, IIBB, INICIO_ACTIVIDADES FROM EMPRESA",
    "SELECT ID, NOMBRE, TIPO, ABRE_CAJON, DA_VUELTO, CUOTAS, ACTIVO, ORDEN FROM MEDIOS_PAGO "
    "ORDER BY ID",
};

// A shop on the shared server, and the local copy a register keeps of it.
struct Shop
{
    Shop()
        : server(TestDatabase::settingsFor(TestDatabase::freshFile(), true))
    {
        static QAtomicInt counter;
        copy = QDir(TestDatabase::scratchFolder())
                   .filePath(QStringLiteral("copia%1.fdb").arg(counter.fetchAndAddRelaxed(1)));
        dm.open(server);
        testdb::addArticle(dm.DB, {10, "779", "LECHE ENTERA", 1250.5, 21});
        testdb::addArticle(dm.DB, {11, "123", "Pan Francés", 300, 10.5});
        run(dm.DB, "UPDATE ARTICULOS SET FOTO = x'FFD8FF00', COSTO = 800.25, COD_EXTRA = 'X1' "
                   "WHERE ID = 10");
        // Enough articles for the first copy to write several blocks and a few rows after them.
        run(dm.DB, "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 123) DO BEGIN "
                   "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, PRECIO_VTA_2, IVA, "
                   "ID_RUBRO) VALUES (1000 + :I, 'C' || :I, 'ARTÍCULO ' || :I, :I + 0.25, "
                   "IIF(MOD(:I, 2) = 0, NULL, 99.99), 10.5, 2); I = I + 1; END END");
        run(dm.DB, "INSERT INTO RUBRO (ID, RUBRO) VALUES (2, 'ALMACÉN')");
        run(dm.DB, "INSERT INTO CLIENTES (ID, APELLIDOS, NOMBRES, LIMITE_CREDITO, DOC_TIPO, "
                   "DOC_NRO, CONDICION_IVA) VALUES (7, 'MUÑOZ', 'Ana', 15000.75, 80, "
                   "'20123456786', 1)");
        testdb::addUser(dm.DB, {5, "CAJERA", "VENDEDOR", "vieja123"});
        run(dm.DB, "UPDATE EMPRESA SET NOMBRE = 'DESPENSA', LOGO = x'89504E47', CUIT = "
                   "'30712345678', CONDICION_IVA = 'Responsable Inscripto', INICIO_ACTIVIDADES = "
                   "DATE '2020-03-01'");
        run(dm.DB, "INSERT INTO MEDIOS_PAGO (ID, NOMBRE, TIPO, ABRE_CAJON, DA_VUELTO, CUOTAS, "
                   "ACTIVO, ORDEN) VALUES (0, 'Cheque', 5, 0, 0, 0, 1, 7)");
    }

    // The copied tables' rows on the server and in the copy, table by table.
    void compare()
    {
        Tdm local(QStringLiteral("copia-leida"));
        local.open(LocalCopy::settingsOf(copy));
        for (const QString &query : kCopiedRows)
            QCOMPARE(rows(local.DB, query), rows(dm.DB, query));
    }

    DatabaseSettings server;
    QString copy;
    Tdm dm{QStringLiteral("servidor")};
};

// The settings of a server that is not there: nothing listens on that port.
DatabaseSettings awayServer(const DatabaseSettings &server)
{
    DatabaseSettings s = server;
    s.database = QStringLiteral("127.0.0.1/3059:") + server.database.section(u':', 1);
    return s;
}

} // namespace

class TestLocalCopy : public QObject
{
    Q_OBJECT

private slots:
    void firstCopyHoldsTheServersRows();
    void refreshTakesWhatChanged_data();
    void refreshTakesWhatChanged();
    void aSaleDoesNotMoveTheCounter();
    void aChangeCommittedLateIsNotMissed();
    void loginWithAPasswordChangedOnline();
    void serverAwayFailsSoftlyAndTheNextRefreshCatchesUp();
    void refreshRunsInTheBackground();
};

void TestLocalCopy::firstCopyHoldsTheServersRows()
{
    SKIP_WITHOUT_SERVER();
    Shop shop;
    // A copy stopped half way left its file under the other name: it is never the copy.
    const QString building = shop.copy + QStringLiteral(".copiando");
    QFile half(building);
    QVERIFY(half.open(QIODevice::WriteOnly));
    half.write("a medias");
    half.close();

    LocalCopy copy(shop.server, shop.copy);
    QList<qint64> progress;
    const LocalCopy::Result r = copy.refresh([&](qint64 n) { progress << n; });
    QVERIFY(r.first);
    QVERIFY(QFile::exists(shop.copy));
    QVERIFY(!QFile::exists(building));
    // It holds the users' password hashes: its owner's alone, as it was under the building name
    // from its creation on; and a new file needs no backup copy.
    QCOMPARE(QFile::permissions(shop.copy)
                 & ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    const QString copyName = QFileInfo(shop.copy).completeBaseName();
    QCOMPARE(QDir(TestDatabase::scratchFolder()).entryList({copyName + "*.fbk"}), QStringList());
    QCOMPARE(progress.last(), r.rows);
    QCOMPARE(r.lastChange,
             scalar(shop.dm.DB, "SELECT GEN_ID(GEN_CAMBIOS, 0) FROM RDB$DATABASE").toLongLong());
    QCOMPARE(copy.lastChange(), r.lastChange);
    shop.compare();

    // The counter's reads work on the copy as they do on the server.
    Tdm local(QStringLiteral("caja"));
    local.open(LocalCopy::settingsOf(shop.copy));
    ReadingConnection reading(local.DB);
    const auto leche = articulos::porCodigo(reading, QStringLiteral("779"));
    QVERIFY(leche);
    QCOMPARE(leche->id, 10);
    QCOMPARE(leche->precio, Money::fromUnits(125050));
    QCOMPARE(articulos::porDescripcion(local.DB, "pan frances%").size(), qsizetype(1));
    // Of the photo, only that there is one.
    QVERIFY(articulos::foto(local.DB, 10).isEmpty());
    // Nothing of the copy's own counts as a change.
    QCOMPARE(scalar(local.DB, "SELECT COUNT(*) FROM BORRADOS").toInt(), 0);

    // Nothing changed: the next refresh writes nothing.
    const LocalCopy::Result again = copy.refresh();
    QVERIFY(!again.first);
    QCOMPARE(again.rows, 0);
    QCOMPARE(again.lastChange, r.lastChange);
}

void TestLocalCopy::refreshTakesWhatChanged_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::newRow("price") << QStringList{
        "UPDATE ARTICULOS SET PRECIO_VTA = 1399.99 WHERE ID = 10"};
    QTest::newRow("article added")
        << QStringList{"INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, ID_RUBRO) "
                       "VALUES (0, '555', 'AZÚCAR', 900, 21, 2)"};
    QTest::newRow("article deleted") << QStringList{"DELETE FROM ARTICULOS WHERE ID = 11"};
    QTest::newRow("article deleted and its code given to a new one")
        << QStringList{"DELETE FROM ARTICULOS WHERE ID = 11",
                       "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION) VALUES (0, '123', 'OTRO')"};
    QTest::newRow("codes swapped")
        << QStringList{"UPDATE ARTICULOS SET CODIGO = 'T' WHERE ID = 10",
                       "UPDATE ARTICULOS SET CODIGO = '779' WHERE ID = 11",
                       "UPDATE ARTICULOS SET CODIGO = '123' WHERE ID = 10"};
    QTest::newRow("photo removed") << QStringList{"UPDATE ARTICULOS SET FOTO = NULL WHERE ID = 10"};
    QTest::newRow("category renamed")
        << QStringList{"UPDATE RUBRO SET RUBRO = 'ALMACÉN Y BEBIDAS' WHERE ID = 2"};
    QTest::newRow("customer's credit limit and fiscal data")
        << QStringList{"UPDATE CLIENTES SET LIMITE_CREDITO = NULL, CONDICION_IVA = 6, DOC_NRO = "
                       "'27111111113' WHERE ID = 7"};
    QTest::newRow("customer deleted") << QStringList{"DELETE FROM CLIENTES WHERE ID = 7"};
    QTest::newRow("user added and another deleted")
        << QStringList{"INSERT INTO USUARIOS (ID, NOMBRE, TIPO, CLAVE) VALUES (0, 'NUEVO', "
                       "'VENDEDOR', NULL)",
                       "DELETE FROM USUARIOS WHERE ID = 5"};
    QTest::newRow("shop's data") << QStringList{"UPDATE EMPRESA SET NOMBRE = 'DESPENSA SUR', LOGO "
                                                "= NULL, IIBB = '901-1'"};
    QTest::newRow("payment methods' names swapped")
        << QStringList{"UPDATE MEDIOS_PAGO SET NOMBRE = 'x' WHERE ID = 1",
                       "UPDATE MEDIOS_PAGO SET NOMBRE = 'Efectivo' WHERE ID = 2",
                       "UPDATE MEDIOS_PAGO SET NOMBRE = 'Tarjeta de débito' WHERE ID = 1"};
}

void TestLocalCopy::refreshTakesWhatChanged()
{
    SKIP_WITHOUT_SERVER();
    QFETCH(QStringList, changes);
    Shop shop;
    LocalCopy copy(shop.server, shop.copy);
    const qint64 before = copy.refresh().lastChange;
    for (const QString &change : changes)
        run(shop.dm.DB, change);
    const LocalCopy::Result r = copy.refresh();
    QVERIFY(!r.first);
    QVERIFY(r.rows > 0);
    QVERIFY(r.lastChange > before);
    shop.compare();
}

// Selling updates the stock of every article sold: no copied column, so no register copies the
// articles again.
void TestLocalCopy::aSaleDoesNotMoveTheCounter()
{
    SKIP_WITHOUT_SERVER();
    Shop shop;
    LocalCopy copy(shop.server, shop.copy);
    const qint64 before = copy.refresh().lastChange;
    OpenSale sale;
    QVERIFY(sale.addLine(SaleLine::article(*articulos::porCodigo(shop.dm.DB, "779"), units(2))));
    QVERIFY(sale.addLine(SaleLine::article(*articulos::porCodigo(shop.dm.DB, "123"), units(1))));
    GuardarDocumento(shop.dm.DB, sale, testdb::kOperador);
    QCOMPARE(
        scalar(shop.dm.DB, "SELECT CAST(SUM(CANTIDAD_V) AS VARCHAR(24)) FROM ARTICULOS").toString(),
        QString("3.000"));
    QCOMPARE(scalar(shop.dm.DB, "SELECT GEN_ID(GEN_CAMBIOS, 0) FROM RDB$DATABASE").toLongLong(),
             before);
    const LocalCopy::Result r = copy.refresh();
    QCOMPARE(r.rows, 0);
    QCOMPARE(r.lastChange, before);
}

// A change that took its counter value before another one but commits after it, and after a
// refresh: the refresh did not see it, and the next one must still take it.
void TestLocalCopy::aChangeCommittedLateIsNotMissed()
{
    SKIP_WITHOUT_SERVER();
    Shop shop;
    LocalCopy copy(shop.server, shop.copy);
    copy.refresh();

    Tdm other(QStringLiteral("otra-caja"));
    other.open(shop.server);
    {
        sql::Transaction slow(other.DB);
        sql::execDirect(other.DB, "UPDATE ARTICULOS SET PRECIO_VTA = 1 WHERE ID = 10");
        run(shop.dm.DB, "UPDATE ARTICULOS SET PRECIO_VTA = 2 WHERE ID = 11");
        const LocalCopy::Result meanwhile = copy.refresh();
        QCOMPARE(meanwhile.rows, 1);
        slow.commit();
    }
    copy.refresh();
    shop.compare();
}

void TestLocalCopy::loginWithAPasswordChangedOnline()
{
    SKIP_WITHOUT_SERVER();
    Shop shop;
    // Without a copy there is nothing to log in against.
    QVERIFY_THROWS_EXCEPTION(DbError, localCopy::checkLogin("CAJERA", "vieja123", shop.copy));
    LocalCopy copy(shop.server, shop.copy);
    copy.refresh();
    QVERIFY(localCopy::checkLogin("CAJERA", "vieja123", shop.copy));

    login::setPassword(shop.dm.DB, 5, "nueva456");
    copy.refresh();
    shop.dm.close();
    const auto user = localCopy::checkLogin("CAJERA", "nueva456", shop.copy);
    QVERIFY(user);
    QCOMPARE(user->id, 5);
    QCOMPARE(user->tipo, QString("VENDEDOR"));
    QVERIFY(!localCopy::checkLogin("CAJERA", "vieja123", shop.copy));
    QVERIFY(!localCopy::checkLogin("NADIE", "nueva456", shop.copy));
}

void TestLocalCopy::serverAwayFailsSoftlyAndTheNextRefreshCatchesUp()
{
    SKIP_WITHOUT_SERVER();
    Shop shop;
    // No first copy without the server, and no half one left behind.
    LocalCopy away(awayServer(shop.server), shop.copy);
    QVERIFY_THROWS_EXCEPTION(DbError, away.refresh());
    QVERIFY(!QFile::exists(shop.copy));
    QVERIFY(!QFile::exists(shop.copy + QStringLiteral(".copiando")));

    LocalCopy copy(shop.server, shop.copy);
    const qint64 first = copy.refresh().lastChange;
    run(shop.dm.DB, "UPDATE ARTICULOS SET PRECIO_VTA = 1500 WHERE ID = 10");
    QVERIFY_THROWS_EXCEPTION(DbError, away.refresh());
    QCOMPARE(away.lastChange(), first);
    const LocalCopy::Result r = copy.refresh();
    QCOMPARE(r.rows, 1);
    shop.compare();
}

void TestLocalCopy::refreshRunsInTheBackground()
{
    SKIP_WITHOUT_SERVER();
    Shop shop;
    LocalRefresh refresh(shop.server, shop.copy, 200);
    QSignalSpy refreshed(&refresh, &LocalRefresh::refreshed);
    QVERIFY(refreshed.wait(20000));
    run(shop.dm.DB, "UPDATE ARTICULOS SET PRECIO_VTA = 1777 WHERE ID = 10");
    Tdm local(QStringLiteral("caja"));
    local.open(LocalCopy::settingsOf(shop.copy));
    QTRY_COMPARE_WITH_TIMEOUT(
        scalar(local.DB, "SELECT CAST(PRECIO_VTA AS VARCHAR(24)) FROM ARTICULOS WHERE ID = 10")
            .toString(),
        QString("1777.00"), 20000);

    LocalRefresh away(awayServer(shop.server), shop.copy + QStringLiteral(".otra"), 200);
    QSignalSpy failed(&away, &LocalRefresh::failed);
    QVERIFY(failed.wait(20000));
    QVERIFY(!failed.first().first().toString().isEmpty());
}

QTEST_MAIN(TestLocalCopy)
#include "test_local_copy.moc"
