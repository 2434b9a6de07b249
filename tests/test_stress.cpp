#include "StressRuns.h"
#include "TestDatabase.h"

#include <QtTest>

namespace {

// A database of the stress articles in the scratch folder, named as the engine reaches it.
QString stressDatabase(const QString &name, bool server)
{
    const QString file = TestDatabase::scratchFolder() + QStringLiteral("/%1.gdb").arg(name);
    QFile::remove(file);
    stress::createDatabase(file);
    return server ? QStringLiteral("localhost:") + file : file;
}

void needServer(bool server)
{
    if (server && qEnvironmentVariableIsEmpty("TARVO_TEST_SERVER_PASSWORD"))
        QSKIP(
            "TARVO_TEST_SERVER_PASSWORD not set: no Firebird server (scripts/test.sh starts one)");
}

} // namespace

// A register killed while it stores, and registers storing at once: afterwards every document is
// whole, every total is its lines, the stock is exact and every committed sale is there.
class TestStress : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileStoring_data();
    void killedWhileStoring();
    void registersAtOnce();
};

void TestStress::killedWhileStoring_data()
{
    testdb::embeddedAndServer();
}

void TestStress::killedWhileStoring()
{
    QFETCH(bool, server);
    needServer(server);
    const QString database = stressDatabase(QTest::currentDataTag(), server);
    const stress::KillFigures f = stress::killRun(
        TARVO_SALE_LOOP, database, 20, 7,
        [](const QString &line) { qDebug("%s", qPrintable(line)); });
    QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
    QCOMPARE(f.kills, 20);
    QVERIFY2(f.committed > 0, "no sale was committed before a kill: the kills came too early");
    QCOMPARE(f.failedChecks, 0);
    QVERIFY2(f.last.clean(), qPrintable(f.last.summary()));
}

void TestStress::registersAtOnce()
{
    needServer(true);
    const QString database = stressDatabase(QStringLiteral("registers"), true);
    const stress::LoadFigures f = stress::loadRun(TARVO_SALE_LOOP, database, 2, 50, 99);
    QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
    QCOMPARE(f.stored, 100);
    QCOMPARE(f.findings.documents, 100);
    QVERIFY2(f.findings.clean(), qPrintable(f.findings.summary()));
}

QTEST_GUILESS_MAIN(TestStress)
#include "test_stress.moc"
