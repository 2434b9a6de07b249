#include "TestDatabase.h"

#include <QtTest>

class TestData : public QObject
{
    Q_OBJECT
private slots:
    void opens();
};

void TestData::opens()
{
    TestDatabase t;
    QVERIFY(t.dm.isOpen());
}

QTEST_GUILESS_MAIN(TestData)
#include "test_data.moc"
