#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

namespace sql {

// An EXECUTE BLOCK written statement by statement, its values passed as typed parameters: many
// rows written in one round trip to the server, where one statement a row would spend most of
// the time in the network and in waking the server's threads.
class ExecuteBlock
{
public:
    // Declares a parameter of the type of column ("TABLE.COLUMN") that holds value, and returns
    // the name the statements use for it (":P3").
    QString param(const QString &column, const QVariant &value);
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
    // Prepares, binds and executes the block inside the current transaction; a block that
    // returns is left on its row.
    QSqlQuery run(const QSqlDatabase &db) const;

private:
    QStringList m_params;
    QVariantList m_values;
    QStringList m_variables;
    QString m_returns;
    QStringList m_body;
};

} // namespace sql
