#pragma once

#include "Decimal.h"

#include <QtTest>

// An amount as the test tables write it, with a point: m("1210.50").
inline Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text), QLocale::c());
}

// A table of one bool column: a row for false and a row for true.
inline void bothWays(const char *column, const char *whenFalse, const char *whenTrue)
{
    QTest::addColumn<bool>(column);
    QTest::newRow(whenFalse) << false;
    QTest::newRow(whenTrue) << true;
}
