#pragma once

#include "Options.h"
#include "SaleCounter.h"
#include "TestDatabase.h"

// The counter over a fresh database: the open sale, options with their defaults (the scale
// prefixes among them) and the counter's routines. Each test adds the articles it needs.
struct CounterFixture
{
    TestDatabase t;
    OpenSale sale;
    Options options{TestDatabase::scratchFolder() + QStringLiteral("/counter.ini")};
    SaleCounter counter{t.dm, sale, options};

    // The article of the code; the test fails when there is none.
    Articulo articulo(const QString &code) const;
};
