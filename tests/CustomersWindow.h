#pragma once

#include "IniFile.h"
#include "Options.h"
#include "TFclientes.h"
#include "TestDatabase.h"

#include <QDir>

// The customers window over a test database; payments received are stored for the register its
// options name and the test's operator.
struct CustomersWindow
{
    explicit CustomersWindow(QSqlDatabase db)
        : w(std::move(db), options, testdb::kOperador)
    {
    }

    IniFile ini{QDir(TestDatabase::scratchFolder()).filePath(QStringLiteral("clientes.ini"))};
    Options options{ini};
    TFclientes w;
};
