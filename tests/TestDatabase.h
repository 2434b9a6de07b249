#pragma once

#include "Tdm.h"

#include <QString>
#include <QVariantMap>

// A fresh embedded database for one test case: a copy of a database built once per test program
// from the shipped schema. Also points TARVO_HOME at a scratch folder of the test program.
class TestDatabase
{
public:
    explicit TestDatabase(const QString &connectionName = QStringLiteral("tarvo"));

    // A new database file, not opened, in the scratch folder.
    static QString freshFile();
    static QString scratchFolder();
    static DatabaseSettings settingsFor(const QString &file);

    QString path;
    Tdm dm;
};

// Plain statements for test setup and checks, each in a transaction of its own.
namespace testdb {

// The first column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase &db, const QString &statement, const QVariantMap &params = {});
void run(const QSqlDatabase &db, const QString &statement, const QVariantMap &params = {});

} // namespace testdb
