/*
 * Test helpers that select a model row by a column's text and count rows through a scalar query.
 */
#include "RecordsFixture.h"

#include "TestDatabase.h"

#include <QtTest>

namespace recordsfixture {

void goTo(RecordModel &m, const QString &column, const QVariant &value)
{
    for (int r = 0; r < m.rowCount(); ++r) {
        // Values compare as text, and the first matching row wins.
        if (m.data(m.index(r, m.column(column))).toString() == value.toString()) {
            QVERIFY(m.setCurrent(r));
            return;
        }
    }
    QFAIL(qPrintable("no row with " + column + " = " + value.toString()));
}

int count(const QSqlDatabase &db, const QString &statement, const QVariantMap &params)
{
    return testdb::scalar(db, statement, params).toInt();
}

} // namespace recordsfixture
