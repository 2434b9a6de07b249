#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The tables a register's local copy holds, and how each row goes from the server to the copy.
struct CopiedTable
{
    QString name;
    // The key a row keeps in the copy; empty for a table replaced whole when anything in it
    // changed (EMPRESA, a single row without a key).
    QString key;
    // The copy's columns, in order, and what the server's read gives for each (the column itself
    // unless reads names another expression) and how the copy stores it (a "?" unless writes
    // names another expression).
    QStringList columns;
    QStringList reads;
    QStringList writes;
    // The type each value has on its way to the copy (the column's own, unless types names
    // another), for the blocks of the first copy.
    QStringList types;
    // A unique column other than the key, and what frees its value in the copy for the row that
    // now has it on the server (so codes swapped between two articles never clash midway).
    QString unique;
    QString freed;
    // Copied whole by the first copy only; the copy's own triggers keep it from then on.
    bool firstCopyOnly = false;

    // The server's rows: every one, or those that changed after a counter value (one parameter).
    QString selectSql(bool changedOnly) const;
    // The copy's write of one row: a plain insert, or an insert or update by key.
    QString writeSql(bool upsert) const;
    // The first copy's write of many rows at once: one EXECUTE BLOCK whose parameters are the
    // rows' values one row after the other.
    QString blockSql(int rows) const;
    // The copy's statement that frees the unique value (the value, then the key).
    QString freeSql() const;
};

namespace copiedTables {

const QList<CopiedTable> &all();

} // namespace copiedTables
