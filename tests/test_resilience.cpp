// The counter when things go wrong: backups and their restore, a full disk, a server that goes
// away or cuts the connection, and a store repeated after its answer was lost.
#include "Articles.h"
#include "Backup.h"
#include "Copias.h"
#include "IniFile.h"
#include "Options.h"
#include "PrivateServer.h"
#include "SaleCounter.h"
#include "SaleStore.h"
#include "Sql.h"
#include "TFcopias.h"
#include "TestDatabase.h"
#include "WindowDriver.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using testdb::run;
using testdb::scalar;
using windowdriver::child;

namespace {

using testdb::kOperador;

// Articles 10 to 14 use their id as code, a price of 1.25 × id (10 → 12.50) and a rate of 21.
void addArticles(const QSqlDatabase &db)
{
    for (int id = 10; id < 15; ++id)
        testdb::addArticle(
            db,
            {id, QString::number(id), QString("ARTÍCULO Ñ %1").arg(id), 1.25 * id, 21, 1, 100, {}});
}

// A register on the test's own server, reached through a CommitCutter, with the articles of
// addArticles.
struct BehindCutter
{
    // The connection name keeps this Tdm's connection apart from others open in the same process.
    explicit BehindCutter(const QString &connection)
        : dm(connection)
    {
    }
    // Empty when it runs, else why the case cannot run here.
    QString start()
    {
        // A non-empty reason is returned unchanged so the caller can QSKIP with it.
        if (QString why = server.startForTest(); !why.isEmpty())
            return why;
        // The database is reached on CommitCutter's port, not the server's, so every statement
        // passes through the cutter.
        settings = PrivateServer::freshDatabase(CommitCutter::kPort);
        dm.open(settings);
        addArticles(dm.DB);
        return {};
    }

    // Members are destroyed in reverse order, so dm closes before the cutter and server go away.
    // Callers also unpack these four fields by position.
    PrivateServer server;
    CommitCutter cutter;
    DatabaseSettings settings;
    Tdm dm;
};

Articulo articulo(int id)
{
    Articulo a;
    a.id = id;
    a.codigo = QString::number(id);
    a.descripcion = QString("ARTÍCULO Ñ %1").arg(id);
    a.precio = Money::fromUnits(125 * id);
    a.iva = *Rate::parse(u"21", QLocale::c());
    a.idRubro = 1;
    return a;
}

// A sale of `lines` lines over the articles of addArticles.
void fill(OpenSale &sale, int lines)
{
    // Line i uses article 10 + i % 5, so seven lines give 10, 11, 12, 13, 14, 10, 11, one unit
    // each. A failing QVERIFY returns from fill only, not from the calling test.
    for (int i = 0; i < lines; ++i)
        QVERIFY(sale.addLine(
            SaleLine::article(articulo(10 + i % 5), Quantity::fromUnits(Quantity::unit)), 0));
}

// Every row of the tables a backup must keep, as text, in key order.
QStringList rowsOf(const QSqlDatabase &db)
{
    // Key order makes two snapshots comparable regardless of the order the rows are stored in.
    QStringList out;
    for (const char *statement :
         {"SELECT IDF, NUMERO, FECHA, LETRA, TOTAL, HORA, TOKEN_VENTA FROM DOCUMENTOS ORDER BY IDF",
          "SELECT IDD, IDFAC, IDART, CANTIDAD, PRECIO_VTA, SUBTOTAL, DESCRIPCION FROM DETALLE_DOC "
          "ORDER BY IDD",
          "SELECT ID, CODIGO, DESCRIPCION, PRECIO_VTA, STOCK FROM ARTICULOS ORDER BY ID",
          "SELECT ID, NOMBRE, CLAVE FROM USUARIOS ORDER BY ID"})
        out << testdb::rows(db, statement);
    return out;
}

int documents(const QSqlDatabase &db)
{
    return scalar(db, "SELECT COUNT(*) FROM DOCUMENTOS").toInt();
}

} // namespace

class TestResilience : public QObject
{
    Q_OBJECT

private slots:
    void backupAndRestoreKeepEveryRow_data();
    void backupAndRestoreKeepEveryRow();
    void onlyTheNewestCopiesStay();
    void backupWindowShowsProgressAndResult();
    void repeatedStoreStoresOnce();
    void tokenIsUniqueInTheDatabase();
    void fullDiskKeepsTheSale();
    void cutConnectionComesBackByItself();
    void vanishedServerKeepsTheSaleUntilItReturns();
    void commitWhoseAnswerIsLostIsFoundNotRepeated();
    void keptStatementsFollowANewConnection_data();
    void keptStatementsFollowANewConnection();
};

void TestResilience::backupAndRestoreKeepEveryRow_data()
{
    // Supplies the bool column server read below, one row per connection kind.
    testdb::embeddedAndServer();
}

void TestResilience::backupAndRestoreKeepEveryRow()
{
    QFETCH(bool, server);
    if (server)
        SKIP_WITHOUT_SERVER();
    const QString file = TestDatabase::freshFile();
    const DatabaseSettings settings = TestDatabase::settingsFor(file, server);
    Tdm dm(QStringLiteral("copias"));
    dm.open(settings);
    addArticles(dm.DB);
    // Three sales of 1, 3 and 5 lines, so the backup holds documents of different sizes.
    for (int lines : {1, 3, 5}) {
        OpenSale sale;
        fill(sale, lines);
        GuardarDocumento(dm.DB, sale, kOperador);
    }
    const QStringList before = rowsOf(dm.DB);

    Copias copias(dm);
    QSignalSpy progress(&copias, &Copias::progreso);
    QSignalSpy written(&copias, &Copias::copiaTerminada);
    // copiar returns before the copy ends: ocupado is true right after, and a sale can still be
    // stored before copiaTerminada arrives.
    copias.copiar();
    QVERIFY(copias.ocupado());
    // The counter goes on while the copy is written.
    OpenSale during;
    fill(during, 2);
    GuardarDocumento(dm.DB, during, kOperador);
    const QStringList withDuring = rowsOf(dm.DB);
    QVERIFY(written.wait(60000));
    // copiaTerminada carries the backup file first and an error second, which is empty on success.
    const QString backupFile = written.at(0).at(0).toString();
    QCOMPARE(written.at(0).at(1).toString(), QString());
    QCOMPARE(QFileInfo(backupFile).dir().absolutePath(), QDir(backup::folder()).absolutePath());
    // The name holds the database's own name, an eight-digit date and a six-digit time.
    QVERIFY2(QRegularExpression(R"(^case\d+-\d{8}-\d{6}\.fbk$)")
                 .match(QFileInfo(backupFile).fileName())
                 .hasMatch(),
             qPrintable(backupFile));
    // The bar reaches every table of the database.
    QVERIFY(!progress.isEmpty());
    // The last progress signal has its value equal to its maximum.
    QCOMPARE(progress.last().at(0).toInt(), progress.last().at(1).toInt());

    QSignalSpy restored(&copias, &Copias::restauracionTerminada);
    copias.restaurar(backupFile);
    QVERIFY(restored.wait(60000));
    // restauracionTerminada carries the new database, its document count and an error.
    QCOMPARE(restored.at(0).at(2).toString(), QString());
    DatabaseSettings copy = settings;
    copy.database = restored.at(0).at(0).toString();
    // A restore writes a new database and leaves the original in place, so both files exist
    // afterwards.
    QVERIFY(copy.database != settings.database);
    QVERIFY(QFileInfo::exists(backup::pathOf(copy)));
    QVERIFY(QFileInfo::exists(backup::pathOf(settings)));

    // Switching: the module works on the restored database and the settings file names it.
    IniFile ini(QDir(TestDatabase::scratchFolder()).filePath("Tarvo-copias.ini"));
    QVERIFY(ini.load());
    // usar moves dm to the restored database and writes its name into the settings file, which a
    // fresh IniFile then reads back.
    copias.usar(copy.database, ini);
    QCOMPARE(dm.DB.databaseName(), copy.database);
    IniFile reread(ini.path());
    QVERIFY(reread.load());
    QCOMPARE(DatabaseSettings::fromIni(reread).database, copy.database);
    // The copy holds the database as it was when the copy began: with or without the sale
    // stored meanwhile, row for row.
    const QStringList after = rowsOf(dm.DB);
    // The snapshot may have been taken before or after the sale stored during the copy, so either
    // state is accepted.
    QVERIFY2(after == before || after == withDuring, qPrintable(after.join(u'\n')));
    QCOMPARE(documents(dm.DB), restored.at(0).at(1).toInt());
}

void TestResilience::onlyTheNewestCopiesStay()
{
    QTemporaryDir dir;
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
    QStringList names;
    // Copies spaced seven hours apart, kGuardar + 3 in all, each named as backup::fileName would
    // name it.
    for (int i = 0; i < Copias::kGuardar + 3; ++i) {
        names << backup::fileName("DATOS.GDB", start.addSecs(3600 * 7 * i), ".fbk");
        QFile f(dir.filePath(names.last()));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    for (const char *other : {"notas.txt", "DATOS.GDB", "DATOS-restaurada-20250101-000000.GDB"}) {
        QFile f(dir.filePath(other));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // prune keeps the newest kGuardar copies and returns the removed ones newest first: names 2,
    // 1, 0. The three unrelated files are left alone, so kGuardar + 3 files remain.
    const QStringList removed = backup::prune(dir.path(), Copias::kGuardar);
    QCOMPARE(removed, (QStringList{dir.filePath(names.at(2)), dir.filePath(names.at(1)),
                                   dir.filePath(names.at(0))}));
    const QStringList left = QDir(dir.path()).entryList(QDir::Files);
    QCOMPARE(left.size(), Copias::kGuardar + 3);
    for (int i = 3; i < names.size(); ++i)
        QVERIFY(left.contains(names.at(i)));
}

void TestResilience::backupWindowShowsProgressAndResult()
{
    TestDatabase t;
    Copias copias(t.dm);
    IniFile ini(QDir(TestDatabase::scratchFolder()).filePath("Tarvo-ventana.ini"));
    TFcopias window(copias, ini);
    QSignalSpy written(&copias, &Copias::copiaTerminada);
    window.copiar();
    QVERIFY(window.isVisible());
    // The close button stays disabled while the copy runs and is enabled once copiaTerminada
    // arrives.
    QVERIFY(!child<QPushButton>(&window, "Btn_cerrar")->isEnabled());
    QVERIFY(written.wait(60000));
    QVERIFY(child<QPushButton>(&window, "Btn_cerrar")->isEnabled());
    const QProgressBar *bar = child<QProgressBar>(&window, "barra");
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(child<QLabel>(&window, "Lestado")->text(),
             QString("Copia de seguridad guardada en %1.").arg(written.at(0).at(0).toString()));
    windowdriver::shoot(&window, "copias");
}

void TestResilience::repeatedStoreStoresOnce()
{
    TestDatabase t;
    addArticles(t.dm.DB);
    OpenSale sale;
    fill(sale, 3);
    const StoredDocument first = GuardarDocumento(t.dm.DB, sale, kOperador);
    QVERIFY(!first.yaGuardado);
    // The same sale again, as after an answer that never came: found, not stored again.
    const StoredDocument again = GuardarDocumento(t.dm.DB, sale, kOperador);
    QVERIFY(again.yaGuardado);
    QCOMPARE(again.idf, first.idf);
    QCOMPARE(again.numero, first.numero);
    QCOMPARE(documents(t.dm.DB), 1);
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM DETALLE_DOC").toInt(), 3);
    // One unit on each of three lines: the total of 3.000 shows the repeated store sold nothing
    // more.
    QCOMPARE(
        scalar(t.dm.DB, "SELECT CAST(SUM(CANTIDAD_V) AS VARCHAR(24)) FROM ARTICULOS").toString(),
        QString("3.000"));
    // A changed sale is another sale.
    fill(sale, 1);
    const StoredDocument changed = GuardarDocumento(t.dm.DB, sale, kOperador);
    QVERIFY(!changed.yaGuardado);
    QVERIFY(changed.idf != first.idf);
    QCOMPARE(documents(t.dm.DB), 2);
    QCOMPARE(scalar(t.dm.DB, "SELECT COUNT(*) FROM DETALLE_DOC").toInt(), 7);
}

void TestResilience::tokenIsUniqueInTheDatabase()
{
    TestDatabase t;
    const QString insert = "INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, LETRA, TOTAL, TOKEN_VENTA) "
                           "VALUES (0, 0, CURRENT_DATE, 'C', 1, :t)";
    run(t.dm.DB, insert, {{":t", "uno"}});
    // Documents stored before the token existed have none; any number of them may.
    run(t.dm.DB, insert, {{":t", QVariant()}});
    run(t.dm.DB, insert, {{":t", QVariant()}});
    try {
        run(t.dm.DB, insert, {{":t", "uno"}});
        QFAIL("a second document with the same token was stored");
    } catch (const DbError &e) {
        QVERIFY2(e.databaseText().contains("UNQ_DOCUMENTOS_TOKEN"), qPrintable(e.databaseText()));
    }
    // One "uno" and two null rows are stored; the rejected insert adds nothing.
    QCOMPARE(documents(t.dm.DB), 3);
}

void TestResilience::fullDiskKeepsTheSale()
{
    TmpfsMount disk(12 * 1024);
    if (!disk.mounted())
        QSKIP("cannot mount a tmpfs here (needs root): no full disk to try");
    const QString file = QDir(disk.path()).filePath("DATOS.GDB");
    QVERIFY(QFile::copy(TestDatabase::freshFile(), file));
    Tdm dm(QStringLiteral("lleno"));
    dm.open(TestDatabase::settingsFor(file));
    addArticles(dm.DB);
    // The disk is filled to leave no space, so only room already inside the database file remains.
    disk.fillLeaving(0);
    // The file has room inside for a few sales; the first that needs the disk to grow fails.
    OpenSale sale;
    QString message;
    int stored = 0;
    // stored also increments after the failing attempt, which is why it is decremented afterwards.
    // If the third store fails, the loop ends at 3 and two documents remain.
    for (; stored < 200 && message.isEmpty(); ++stored) {
        sale.clear();
        fill(sale, 200);
        try {
            GuardarDocumento(dm.DB, sale, kOperador);
        } catch (const DbError &e) {
            message = e.fullText();
        }
    }
    --stored;
    QVERIFY2(message.startsWith(
                 "La venta no se guardó; sigue abierta. El disco de la base de datos está lleno"),
             qPrintable(message));
    // The failed sale keeps all 200 lines for the retry.
    QCOMPARE(sale.rowCount(), 200);
    QCOMPARE(documents(dm.DB), stored);

    // Room again: the same sale stores, once, whole.
    QVERIFY(QFile::remove(QDir(disk.path()).filePath("relleno")));
    const StoredDocument doc = GuardarDocumento(dm.DB, sale, kOperador);
    QVERIFY(!doc.yaGuardado);
    QCOMPARE(documents(dm.DB), stored + 1);
    // Every stored document has 200 lines.
    QCOMPARE(scalar(dm.DB, "SELECT COUNT(*) FROM DETALLE_DOC").toInt(), 200 * (stored + 1));
    QCOMPARE(scalar(dm.DB, "SELECT COUNT(*) FROM DETALLE_DOC WHERE IDFAC = :f", {{":f", doc.idf}})
                 .toInt(),
             200);
    dm.close();
}

void TestResilience::cutConnectionComesBackByItself()
{
    SKIP_WITHOUT_SERVER();
    const DatabaseSettings settings = TestDatabase::settingsFor(TestDatabase::freshFile(), true);
    Tdm dm(QStringLiteral("cortada"));
    dm.open(settings);
    addArticles(dm.DB);
    Tdm other(QStringLiteral("otra"));
    other.open(settings);
    QSignalSpy lost(&dm, &Tdm::connectionLost);
    QSignalSpy restored(&dm, &Tdm::connectionRestored);

    const QVariant attachment = scalar(dm.DB, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    // A second attachment deletes dm's row in MON$ATTACHMENTS, which ends dm's attachment on the
    // server.
    run(other.DB, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :a", {{":a", attachment}});

    // The next action works on a new attachment, and so does every one after it.
    QVERIFY(articulos::porCodigo(dm.DB, "11"));
    QVERIFY(dm.isOpen());
    QVERIFY(scalar(dm.DB, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE") != attachment);
    OpenSale sale;
    fill(sale, 2);
    QVERIFY(!GuardarDocumento(dm.DB, sale, kOperador).yaGuardado);
    QCOMPARE(documents(other.DB), 1);
    // Each lost signal is matched by a restored one.
    QCOMPARE(lost.size(), restored.size());

    // Cut again while nothing is running: the store itself reconnects.
    run(other.DB, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :a",
        {{":a", scalar(dm.DB, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE")}});
    OpenSale next;
    fill(next, 1);
    QVERIFY(!GuardarDocumento(dm.DB, next, kOperador).yaGuardado);
    QCOMPARE(documents(other.DB), 2);
}

void TestResilience::vanishedServerKeepsTheSaleUntilItReturns()
{
    PrivateServer server;
    if (const QString why = server.startForTest(); !why.isEmpty())
        QSKIP(qPrintable(why));
    const DatabaseSettings settings = PrivateServer::freshDatabase(PrivateServer::kPort);
    Tdm dm(QStringLiteral("servidor-propio"));
    dm.open(settings);
    addArticles(dm.DB);
    QSignalSpy lost(&dm, &Tdm::connectionLost);
    QSignalSpy restored(&dm, &Tdm::connectionRestored);
    OpenSale sale;
    fill(sale, 4);
    // The token is kept to prove the failed store leaves the sale as it was.
    const QString token = sale.token();
    // Scans go through an attachment of their own, which must go and come back with the server.
    IniFile ini(TestDatabase::scratchFolder() + QStringLiteral("/servidor-propio.ini"));
    const Options options(ini);
    OpenSale scanned;
    SaleCounter counter(dm, scanned, options);
    const Quantity one = Quantity::fromUnits(Quantity::unit);
    // One line scanned before the stop, counted in scanned.
    QVERIFY(counter.IngresarCodigo("11", one, 0).added);

    server.stop();
    try {
        GuardarDocumento(dm.DB, sale, kOperador);
        QFAIL("a store reported success with the server gone");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains("Se perdió la conexión")
                     && e.message().contains("sigue abierta"),
                 qPrintable(e.fullText()));
    }
    // After the failed store dm is closed, and connectionLost fired once with kSinConexion.
    QVERIFY(!dm.isOpen());
    QCOMPARE(lost.size(), 1);
    QCOMPARE(lost.at(0).at(0).toString(), Tdm::kSinConexion);
    QCOMPARE(sale.rowCount(), 4);
    QCOMPARE(sale.token(), token);
    // Still away: every action says so and the line is not told twice.
    QVERIFY_THROWS_EXCEPTION(DbError, articulos::porCodigo(dm.DB, "11"));
    const SaleCounter::Result away = counter.IngresarCodigo("11", one, 0);
    QVERIFY(!away.added);
    QVERIFY2(away.message.contains(Tdm::kSinConexion), qPrintable(away.message));
    QCOMPARE(lost.size(), 1);

    QVERIFY2(server.start(), qPrintable(server.log()));
    // With the server back, the store reconnects and emits restored once. Storing the same sale
    // again then finds it.
    const StoredDocument doc = GuardarDocumento(dm.DB, sale, kOperador);
    QVERIFY(!doc.yaGuardado);
    QVERIFY(dm.isOpen());
    QCOMPARE(restored.size(), 1);
    QVERIFY(GuardarDocumento(dm.DB, sale, kOperador).yaGuardado);
    QVERIFY(counter.IngresarCodigo("11", one, 0).added);
    QCOMPARE(scanned.rowCount(), 2); // scanned before the stop and after the return
    QCOMPARE(documents(dm.DB), 1);
    QCOMPARE(scalar(dm.DB, "SELECT COUNT(*) FROM DETALLE_DOC WHERE IDFAC = :f", {{":f", doc.idf}})
                 .toInt(),
             4);
    dm.close();
}

// The commit reaches the server and its answer is lost with the connection: the store finds the
// sale stored by its token and says so, and trying again stores nothing more.
void TestResilience::commitWhoseAnswerIsLostIsFoundNotRepeated()
{
    BehindCutter behind(QStringLiteral("commit-cortado"));
    if (const QString why = behind.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    auto &[server, cutter, settings, dm] = behind;
    OpenSale sale;
    fill(sale, 3);

    // Once armed, the cutter drops the connection after the commit reaches the server, so its
    // answer never arrives.
    cutter.arm();
    const StoredDocument doc = GuardarDocumento(dm.DB, sale, kOperador);
    QVERIFY(cutter.hasCut());
    // Even the first call reports yaGuardado, since the commit landed and the sale was found by
    // its token.
    QVERIFY(doc.yaGuardado);
    QCOMPARE(documents(dm.DB), 1);
    QCOMPARE(scalar(dm.DB, "SELECT COUNT(*) FROM DETALLE_DOC WHERE IDFAC = :f", {{":f", doc.idf}})
                 .toInt(),
             3);
    // 3.000 rather than 6.000: the lines were applied to stock once.
    QCOMPARE(scalar(dm.DB, "SELECT CAST(SUM(CANTIDAD_V) AS VARCHAR(24)) FROM ARTICULOS").toString(),
             QString("3.000"));
    QVERIFY(GuardarDocumento(dm.DB, sale, kOperador).yaGuardado);
    QCOMPARE(documents(dm.DB), 1);
    dm.close();
}

void TestResilience::keptStatementsFollowANewConnection_data()
{
    QTest::addColumn<bool>("commitAnswerLost");
    QTest::newRow("attachment cut between two sales") << false;
    QTest::newRow("answer of a commit lost") << true;
}

// Sales of the same number of lines run one statement, prepared on the connection by the first of
// them: after the connection is lost and opened again, the next sale is stored once, whole.
void TestResilience::keptStatementsFollowANewConnection()
{
    QFETCH(bool, commitAnswerLost);
    BehindCutter behind(QStringLiteral("sentencias-guardadas"));
    if (const QString why = behind.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    auto &[server, cutter, settings, dm] = behind;
    const auto attachment = [&] {
        return scalar(dm.DB, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    };
    OpenSale first;
    fill(first, 3);
    // The first three-line sale prepares the statement that later three-line sales reuse.
    QVERIFY(!GuardarDocumento(dm.DB, first, kOperador).yaGuardado);
    const QVariant before = attachment();

    OpenSale second;
    fill(second, 3);
    if (commitAnswerLost) {
        cutter.arm();
        QVERIFY(GuardarDocumento(dm.DB, second, kOperador).yaGuardado);
        QVERIFY(cutter.hasCut());
    } else {
        Tdm other(QStringLiteral("otra"));
        other.open(settings);
        run(other.DB, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :a", {{":a", before}});
        QVERIFY(!GuardarDocumento(dm.DB, second, kOperador).yaGuardado);
    }
    // Either branch leaves dm on a new attachment.
    QVERIFY(attachment() != before);

    OpenSale third;
    fill(third, 3);
    const StoredDocument doc = GuardarDocumento(dm.DB, third, kOperador);
    QVERIFY(!doc.yaGuardado);
    // Three documents, the newest being the third sale, stored after the reconnection.
    QCOMPARE(documents(dm.DB), 3);
    QCOMPARE(scalar(dm.DB, "SELECT MAX(IDF) FROM DOCUMENTOS").toInt(), doc.idf);
    QCOMPARE(testdb::rows(dm.DB, "SELECT IDART, CAST(CANTIDAD AS VARCHAR(24)), "
                                 "CAST(PRECIO_VTA AS VARCHAR(24)) FROM DETALLE_DOC "
                                 "WHERE IDFAC = (SELECT MAX(IDF) FROM DOCUMENTOS) ORDER BY IDD"),
             QStringList({"10|1.000|12.50", "11|1.000|13.75", "12|1.000|15.00"}));
    // Three sales of three units each give 9.000 sold in all.
    QCOMPARE(scalar(dm.DB, "SELECT CAST(SUM(CANTIDAD_V) AS VARCHAR(24)) FROM ARTICULOS").toString(),
             QString("9.000"));
    dm.close();
}

QTEST_MAIN(TestResilience)
#include "test_resilience.moc"
