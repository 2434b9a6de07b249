#pragma once

#include <QtTest>

// A table of one bool column: a row for false and a row for true.
inline void bothWays(const char *column, const char *whenFalse, const char *whenTrue)
{
    QTest::addColumn<bool>(column);
    QTest::newRow(whenFalse) << false;
    QTest::newRow(whenTrue) << true;
}
