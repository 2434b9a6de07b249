/*
 * Answers questions about tables, columns and indexes by reading Firebird's RDB$ system tables,
 * and runs DDL batches. Each read runs inside sql::inTransaction. ddl wraps a batch in one
 * sql::Transaction. indexesOn turns the index segment rows back into CREATE INDEX statements and
 * fills a caller's list with the matching DROP INDEX statements, so a caller can drop an index and
 * remake it around a column change. All names put into DDL text go through ident.
 */
#include "SchemaCatalogue.h"

#include "Sql.h"

namespace schema::catalogue {

namespace {

// The columns of table :t, in order, as Column reads them.
const QString kColumnsSql = QStringLiteral(
    "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, COALESCE(f.RDB$CHARACTER_SET_ID, 0), "
    "COALESCE(f.RDB$CHARACTER_LENGTH, 0), COALESCE(f.RDB$FIELD_SCALE, 0), "
    "COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0), "
    "IIF(f.RDB$COMPUTED_BLR IS NULL, 0, 1), rf.RDB$FIELD_POSITION "
    "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
    "WHERE rf.RDB$RELATION_NAME = :t ORDER BY rf.RDB$FIELD_POSITION");

// The segments of the plain indexes of table :t that use column :c: name, unique, descending,
// column; by index and segment.
const QString kIndexesSql = QStringLiteral(
    "SELECT TRIM(i.RDB$INDEX_NAME), COALESCE(i.RDB$UNIQUE_FLAG, 0), COALESCE(i.RDB$INDEX_TYPE, 0), "
    "TRIM(s.RDB$FIELD_NAME) FROM RDB$INDICES i "
    "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
    "WHERE i.RDB$RELATION_NAME = :t AND COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 "
    "AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS c "
    "                WHERE c.RDB$INDEX_NAME = i.RDB$INDEX_NAME) "
    "AND EXISTS (SELECT 1 FROM RDB$INDEX_SEGMENTS u "
    "            WHERE u.RDB$INDEX_NAME = i.RDB$INDEX_NAME AND u.RDB$FIELD_NAME = :c) "
    "ORDER BY i.RDB$INDEX_NAME, s.RDB$FIELD_POSITION");

} // namespace

// Names come from the database's own catalogue; DDL takes no parameters, so they are quoted.
QString ident(QString name)
{
    // Wraps the name in double quotes and doubles any quote inside it, so A"B becomes "A""B".
    return u'"' + name.replace(u'"', QLatin1String("\"\"")) + u'"';
}

// Runs statements in one transaction of their own.
void ddl(const QSqlDatabase &db, const QStringList &statements)
{
    // An empty batch returns at once without opening a transaction.
    if (statements.isEmpty())
        return;
    sql::Transaction tx(db);
    for (const QString &s : statements)
        sql::execDirect(db, s);
    // The commit is reached only when every statement ran without throwing.
    tx.commit();
}

bool exists(const QSqlDatabase &db, const QString &statement, const QVariantMap &params)
{
    // The query's first value is read, and an invalid QVariant is taken to mean no row came back.
    return sql::inTransaction(db, [&] { return sql::firstValue(db, statement, params).isValid(); });
}

bool tableExists(const QSqlDatabase &db, const QString &table)
{
    return exists(db, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :n"),
                  {{QStringLiteral(":n"), table}});
}

bool indexExists(const QSqlDatabase &db, const QString &index)
{
    return exists(db, QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = :n"),
                  {{QStringLiteral(":n"), index}});
}

QList<Column> columns(const QSqlDatabase &db, const QString &table)
{
    return sql::inTransaction(db, [&] {
        QSqlQuery q = sql::run(db, kColumnsSql, {{QStringLiteral(":t"), table}});
        QList<Column> cols;
        // The value indexes follow the SELECT list of kColumnsSql; notNull and computed are true
        // only for a flag of exactly 1.
        while (q.next())
            cols.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(),
                         q.value(3).toInt(), q.value(4).toInt(), q.value(5).toInt() == 1,
                         q.value(6).toInt() == 1, q.value(7).toInt()});
        return cols;
    });
}

std::optional<Column> column(const QSqlDatabase &db, const QString &table, const QString &name)
{
    // Reads every column and scans them in order; names are compared exactly, and the SQL has
    // already trimmed them.
    for (const Column &c : columns(db, table)) {
        if (c.name == name)
            return c;
    }
    return std::nullopt;
}

// The plain indexes (not those behind a key) that use a column, as statements that make them again.
QStringList indexesOn(const QSqlDatabase &db, const QString &table, const QString &col,
                      QStringList *drops)
{
    return sql::inTransaction(db, [&] {
        QSqlQuery q = sql::run(db, kIndexesSql,
                               {{QStringLiteral(":t"), table}, {QStringLiteral(":c"), col}});
        QStringList creates;
        QString current;
        QStringList segments;
        QString head;
        // Nothing is emitted while current is empty, so the first row does not produce an empty
        // index.
        auto flush = [&] {
            if (!current.isEmpty())
                creates << QStringLiteral("%1 INDEX %2 ON %3 (%4)")
                               .arg(head, ident(current), ident(table), segments.join(u','));
        };
        while (q.next()) {
            // Rows come ordered by index name and then segment position, so a new name ends the
            // previous index; for example, rows (IDX_A,C1), (IDX_A,C2), (IDX_B,C1) give an index
            // on ("C1","C2") and then one on ("C1"). drops must not be null and gets one DROP for
            // each index.
            if (q.value(0).toString() != current) {
                flush();
                current = q.value(0).toString();
                segments.clear();
                // A unique flag of 1 adds UNIQUE, and an index type of 1 adds DESCENDING.
                head = QStringLiteral("CREATE%1%2")
                           .arg(q.value(1).toInt() == 1 ? " UNIQUE" : "",
                                q.value(2).toInt() == 1 ? " DESCENDING" : "");
                *drops << QStringLiteral("DROP INDEX %1").arg(ident(current));
            }
            // Every segment of the index is kept, not only col.
            segments << ident(q.value(3).toString());
        }
        // The last index is emitted here, after the loop.
        flush();
        return creates;
    });
}

} // namespace schema::catalogue
