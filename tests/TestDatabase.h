#pragma once

#include "Login.h"
#include "Tdm.h"

#include <QDateTime>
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
    // The password of the Firebird server the tests share (TARVO_TEST_SERVER_PASSWORD); empty
    // when there is none.
    static QString serverPassword();
    // The settings that reach file: directly, or through the local server.
    static DatabaseSettings settingsFor(const QString &file, bool server);

    QString path;
    Tdm dm;
};

// Skips the calling test case when there is no Firebird server to reach.
#define SKIP_WITHOUT_SERVER()                                                                      \
    do {                                                                                           \
        if (TestDatabase::serverPassword().isEmpty())                                              \
            QSKIP("TARVO_TEST_SERVER_PASSWORD not set: no Firebird server "                        \
                  "(scripts/test-services.sh starts one)");                                        \
    } while (false)

// Plain statements for test setup and checks, each in a transaction of its own.
namespace testdb {

// The administrator every new database holds.
inline const Usuario kOperador{1, QStringLiteral("ADM"), QStringLiteral("ADMINISTRADOR")};

// A table of one column, server: a row on the embedded engine and a row through the server.
void embeddedAndServer();

// The first column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase &db, const QString &statement, const QVariantMap &params = {});
void run(const QSqlDatabase &db, const QString &statement, const QVariantMap &params = {});
// Every row of a query as text, its columns joined by "|" (a NULL as an empty text).
QStringList rows(const QSqlDatabase &db, const QString &statement);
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
    QVariant comprado{};  // CANTIDAD_C
    QVariant vendido{};   // CANTIDAD_V
    bool porPeso = false; // POR_PESO, set only when true (an old layout has no such column)
};
// Inserts the article and returns its identifier.
int addArticle(const QSqlDatabase &db, const Article &a);
// A customer; the names and document number left NULL when empty. ID 0: the generator's.
struct Customer
{
    int id = 0;
    QString apellidos;
    QString nombres{};
    QString numdoc{};
};
// Inserts the customer and returns its identifier.
int addCustomer(const QSqlDatabase &db, const Customer &c);
// A user; the password stored hashed, none when empty.
struct User
{
    int id = 0;
    QString nombre;
    QString tipo = QStringLiteral("VENDEDOR");
    QString clave{};
};
void addUser(const QSqlDatabase &db, const User &u);
// A stored sale document and its lines, amounts as decimal text with a point (binding them as
// double stores them exactly).
struct DocumentLine
{
    int article = 0;      // 0: a manual line
    QVariant description; // null: left to the article
    QString quantity;
    QString price;
    QString rate = QStringLiteral("21");
    QString vatPerUnit = QStringLiteral("0");
    int category = 1;
};
struct Document
{
    QString letter;
    int number = 0;
    QDateTime when;
    int customer = 1;
    int operatorId = 1;
    QString total;
    QList<DocumentLine> lines;
};
// Stores the document as the counter writes one, in one transaction; returns its IDF.
int storeDocument(const QSqlDatabase &db, const Document &d);
// Stores many in one transaction (a commit each makes a fixture of many documents slow).
void storeDocuments(const QSqlDatabase &db, const QList<Document> &documents);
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
