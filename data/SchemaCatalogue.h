#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// What the upgrade steps read from Firebird's own catalogue, and DDL run on its own. Each read is
// one short transaction; errors throw DbError.
namespace schema::catalogue {

// A column as the catalogue describes it (RDB$FIELD_TYPE and RDB$CHARACTER_SET_ID numbers).
struct Column
{
    QString name;
    int type = 0;
    int charset = 0;
    int length = 0;
    int scale = 0;
    bool notNull = false;
    bool computed = false;
    int position = 0;
};

// A name from the catalogue, quoted for DDL (which takes no parameters).
QString ident(QString name);
// Runs statements in one transaction of their own; nothing for none.
void ddl(const QSqlDatabase &db, const QStringList &statements);
// Whether the statement gives a row.
bool exists(const QSqlDatabase &db, const QString &statement, const QVariantMap &params);
bool tableExists(const QSqlDatabase &db, const QString &table);
bool indexExists(const QSqlDatabase &db, const QString &index);
// The columns of a table, in order.
QList<Column> columns(const QSqlDatabase &db, const QString &table);
std::optional<Column> column(const QSqlDatabase &db, const QString &table, const QString &name);
// The plain indexes (not those behind a key) that use a column, as statements that make them
// again; the statements that drop them are added to *drops.
QStringList indexesOn(const QSqlDatabase &db, const QString &table, const QString &col,
                      QStringList *drops);

} // namespace schema::catalogue
