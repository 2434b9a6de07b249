#include "TestDatabase.h"

#include "Sql.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    static const bool init = [] {
        qputenv("TARVO_HOME", dir.path().toUtf8());
        return true;
    }();
    Q_UNUSED(init);
    return dir;
}

QString templateFile()
{
    static const QString path = [] {
        const QString p = scratch().filePath(QStringLiteral("template.gdb"));
        const DatabaseSettings s = TestDatabase::settingsFor(p);
        Tdm::createDatabase(p, s.user, s.password);
        return p;
    }();
    return path;
}

} // namespace

QString TestDatabase::scratchFolder()
{
    return scratch().path();
}

DatabaseSettings TestDatabase::settingsFor(const QString &file)
{
    DatabaseSettings s;
    s.database = file;
    return s;
}

QString TestDatabase::freshFile()
{
    static QAtomicInt counter;
    const QString p = scratch().filePath(QStringLiteral("case%1.gdb").arg(counter.fetchAndAddRelaxed(1)));
    QFile::remove(p);
    if (!QFile::copy(templateFile(), p))
        qFatal("cannot copy the template database");
    QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                 | QFile::ReadOther | QFile::WriteOther);
    return p;
}

TestDatabase::TestDatabase(const QString &connectionName)
    : path(freshFile())
    , dm(connectionName)
{
    dm.open(settingsFor(path));
}

namespace testdb {

namespace {
QSqlQuery execWith(const QSqlDatabase &db, const QString &statement, const QVariantMap &params)
{
    QSqlQuery q = sql::prepare(db, statement);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bindValue(it.key(), it.value());
    sql::exec(q);
    return q;
}
} // namespace

QVariant scalar(const QSqlDatabase &db, const QString &statement, const QVariantMap &params)
{
    return sql::inTransaction(db, [&] {
        QSqlQuery q = execWith(db, statement, params);
        return q.next() ? q.value(0) : QVariant();
    });
}

void run(const QSqlDatabase &db, const QString &statement, const QVariantMap &params)
{
    sql::inTransaction(db, [&] { execWith(db, statement, params); });
}

} // namespace testdb
