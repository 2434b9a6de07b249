#pragma once

#include "Tdm.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <thread>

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
// An article row for a test; id 0 takes the next number of the generator, a null amount stays
// NULL.
struct Article
{
    int id = 0;
    QString codigo;
    QString descripcion = QStringLiteral("X");
    double precio = 10;
    double iva = 21;
    int idRubro = 1;
    QVariant comprado; // CANTIDAD_C
    QVariant vendido;  // CANTIDAD_V
};
// Inserts the article and returns its identifier.
int addArticle(const QSqlDatabase &db, const Article &a);
// "NAME TYPE" for every column of a table, in order, from Firebird's system tables.
QStringList columnsOf(const QSqlDatabase &db, const QString &table);

} // namespace testdb

// Another register changing rows on a connection and thread of its own: the constructor returns
// once the statement has run, and the change stays uncommitted for holdMs, then commits (the
// destructor waits for that).
class UncommittedChange
{
public:
    UncommittedChange(const QString &databasePath, const QString &statement, int holdMs = 300);
    ~UncommittedChange();
    Q_DISABLE_COPY(UncommittedChange)

private:
    std::thread m_thread;
};

// A size-limited tmpfs mounted for one test (a real full disk); unmounted at the end. Mounting
// needs root: check mounted() and skip when it is false.
class TmpfsMount
{
public:
    explicit TmpfsMount(int kilobytes);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    // Fills the file system up to `spare` bytes short of full.
    void fillLeaving(qint64 spare) const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
