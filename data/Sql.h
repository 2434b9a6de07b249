#pragma once

#include "DbError.h"
#include "Decimal.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <chrono>
#include <functional>

// Helpers for the one way every action talks to the database: begin a transaction,
// prepare constant SQL, bind values by name, execute, commit. Errors throw DbError.
namespace sql {

// Rolls back in its destructor unless commit() was called.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Q_DISABLE_COPY(Transaction)
    void commit();

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

QSqlQuery prepare(const QSqlDatabase &db, const QString &statement);
void exec(QSqlQuery &query);
// Runs a statement without parameters that returns nothing.
void execDirect(const QSqlDatabase &db, const QString &statement);
// Prepares a statement, binds the values by name and executes it.
QSqlQuery run(const QSqlDatabase &db, const QString &statement, const QVariantMap &params = {});
// The first column of the first row of a query, or an invalid QVariant when there is no row.
QVariant firstValue(const QSqlDatabase &db, const QString &statement,
                    const QVariantMap &params = {});

// A NUMERIC given as text (a wide SUM the query cast to text, or a quick read's exact value),
// which keeps it exact where a double would not. Throws DbError for a text that is not one.
template <class D>
D decimalText(const QVariant &value)
{
    const auto d = D::parse(value.toString(), QLocale::c());
    if (!d)
        throw DbError(QStringLiteral("La base de datos devolvió un importe no válido: %1.")
                          .arg(value.toString()));
    return *d;
}
inline Money moneyText(const QVariant &value)
{
    return decimalText<Money>(value);
}

// How long an action is tried again while other registers change the same rows. Longer than
// Firebird's deadlock timeout (10 s), so a sale is not lost while the server is up.
inline constexpr std::chrono::milliseconds kRetryLimit{15000};

// After a failed action: notes whether the connection was lost (see Tdm).
void connectionFailed(const QSqlDatabase &db);

// Waits a short, growing and slightly random time, so two registers that collided do not
// collide again at once. The thread sleeps, unless a RetryWait says how to wait.
void backOff(int attempt);
// How many times this process has tried an action again after a collision (every backOff),
// for the load figures.
qint64 retriesSoFar();

// For its lifetime, the waits between tries on this thread go to the given function (for
// instance one that keeps the windows repainting), instead of sleeping.
class RetryWait
{
public:
    explicit RetryWait(std::function<void(int milliseconds)> wait);
    ~RetryWait();
    RetryWait(const RetryWait &) = delete;
    RetryWait &operator=(const RetryWait &) = delete;

private:
    std::function<void(int)> m_previous;
};

// Runs action(tx) inside a transaction tx of type Tx (Transaction, or another with the same
// constructor and commit()) and commits it; when another connection changed the same rows first
// (update conflict or deadlock), the whole action is tried again until the time limit has
// passed, and then the error is thrown. Any other error also checks whether the connection was
// lost, so the next action opens it again.
template <class Tx, class Action>
auto inTransactionOf(const QSqlDatabase &db, Action &&action,
                     std::chrono::milliseconds limit = kRetryLimit)
{
    QElapsedTimer elapsed;
    elapsed.start();
    for (int attempt = 1;; ++attempt) {
        try {
            Tx tx(db);
            if constexpr (std::is_void_v<decltype(action(tx))>) {
                action(tx);
                tx.commit();
                return;
            } else {
                auto result = action(tx);
                tx.commit();
                return result;
            }
        } catch (const DbError &e) {
            if (!e.isUpdateConflict())
                connectionFailed(db);
            if (!e.isUpdateConflict() || elapsed.elapsed() >= limit.count())
                throw;
            backOff(attempt);
        }
    }
}

// Runs action() inside a Transaction on db, as above.
template <class Action>
auto inTransaction(const QSqlDatabase &db, Action &&action,
                   std::chrono::milliseconds limit = kRetryLimit)
{
    return inTransactionOf<Transaction>(
        db, [&](Transaction &) { return action(); }, limit);
}

} // namespace sql
