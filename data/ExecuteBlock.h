#pragma once

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

namespace sql {

// An EXECUTE BLOCK written statement by statement, its values passed as typed parameters: many
// rows written in one round trip to the server, where one statement a row would spend most of
// the time in the network and in waking the server's threads. The text depends only on the
// block's shape, never on its values, so that each shape is prepared once per connection
// (BlockTransaction).
class ExecuteBlock
{
public:
    // Declares a parameter of the type of column ("TABLE.COLUMN") that holds value, and returns
    // the name the statements use for it (":P3").
    QString param(const QString &column, const QVariant &value);
    // The same for a parameter of a plain type ("INTEGER").
    QString typedParam(const QString &type, const QVariant &value);
    // A variable of the block, set by the statements ("IDF INTEGER").
    void declare(const QString &variable);
    // Output columns ("IDF INTEGER, NUMERO INTEGER"); the block then ends with SUSPEND.
    void returns(const QString &columns);
    // One PSQL statement, without its ';'.
    void add(const QString &statement);
    // The statements added until endIf() run only when condition holds.
    void beginIf(const QString &condition);
    void endIf();

    QString text() const;
    const QVariantList &values() const { return m_values; }
    bool returnsRow() const { return !m_returns.isEmpty(); }

private:
    QStringList m_params;
    QVariantList m_values;
    QStringList m_variables;
    QString m_returns;
    QStringList m_body;
};

// A write transaction (SNAPSHOT, WAIT, as every action's) of its own on the connection's
// attachment, in which blocks run through statements kept prepared on that attachment, one per
// block text: the Qt driver would prepare them again in every transaction. Rolled back in its
// destructor unless committed. A connection lost since the last action is opened again when it
// begins, as sql::Transaction does; a failed commit ends the attachment (Tdm::reopen), so that
// its locks do not outlive it. Errors throw DbError.
class BlockTransaction
{
public:
    explicit BlockTransaction(QSqlDatabase db);
    ~BlockTransaction();
    Q_DISABLE_COPY(BlockTransaction)

    // Runs the block; the row it returns, if it returns one.
    QVariantList run(const ExecuteBlock &block);
    void commit();

private:
    QSqlDatabase m_db;
    unsigned m_attachment = 0;
    unsigned m_tr = 0;
};

// Frees the statements kept for the connection. Its owner calls this before the connection is
// closed or opened again, and before its schema changes: a kept statement never outlives the
// attachment or the layout it was prepared for.
void forgetKeptStatements(const QSqlDatabase &db);

} // namespace sql
