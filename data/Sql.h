#pragma once

#include "DbError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

// Helpers for the one way every action talks to the database: begin a transaction,
// prepare constant SQL, bind values by name, execute, commit. Errors throw DbError.
namespace sql {

// Rolls back in its destructor unless commit() was called.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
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
QVariant firstValue(const QSqlDatabase &db, const QString &statement, const QVariantMap &params = {});

// Waits a short, growing and slightly random time, so two registers that collided do not
// collide again at once.
void backOff(int attempt);

// Runs action(db) inside a transaction and commits it; when another connection changed the
// same rows first (update conflict), the whole action is tried again, a bounded number of times.
template <class Action>
auto inTransaction(const QSqlDatabase &db, Action &&action, int attempts = 12)
{
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tx(db);
            if constexpr (std::is_void_v<decltype(action())>) {
                action();
                tx.commit();
                return;
            } else {
                auto result = action();
                tx.commit();
                return result;
            }
        } catch (const DbError &e) {
            if (!e.isUpdateConflict() || attempt >= attempts)
                throw;
            backOff(attempt);
        }
    }
}

} // namespace sql
