/*
 * Edits the RUBRO table as a RecordModel of ID and name ordered by ID. Its save hook trims and
 * requires a name that no other category uses, and refuses deleting category kRubroVarios or any
 * category still named by an article or a stored sale line.
 */
#include "CategoryRecords.h"

#include "ArticleFields.h"
#include "Sql.h"

namespace {

// True when the statement returns any row; the statement must have the :id parameter.
bool used(const QSqlDatabase &db, const QString &statement, int id)
{
    QSqlQuery q = sql::prepare(db, statement);
    q.bindValue(QStringLiteral(":id"), id);
    sql::exec(q);
    return q.next();
}

QString check(const QSqlDatabase &db, RecordModel::Change &change)
{
    const int id = change.original.value(QStringLiteral("ID")).toInt();
    if (change.kind != RecordModel::Change::Delete) {
        const QString name = change.values.value(QStringLiteral("RUBRO")).toString().trimmed();
        if (name.isEmpty())
            return QStringLiteral("Ingrese el nombre del rubro.");
        // rubroByName with false only looks the name up; a match on the category's own ID lets a
        // save keep its name.
        const int other = articles::rubroByName(db, name, false);
        if (other != 0 && other != id)
            return QStringLiteral("Ya existe el rubro «%1».").arg(name);
        // The name is stored trimmed, the same form the uniqueness test used.
        change.values.insert(QStringLiteral("RUBRO"), name);
        return {};
    }
    if (id == articles::kRubroVarios)
        return QStringLiteral("El rubro 1 es el de los artículos sin rubro: no se puede eliminar.");
    // FIRST 1 stops at the first match: only whether one exists matters.
    if (used(db, QStringLiteral("SELECT FIRST 1 1 FROM ARTICULOS WHERE ID_RUBRO = :id"), id))
        return QStringLiteral("Hay artículos de este rubro: no se puede eliminar.");
    if (used(db, QStringLiteral("SELECT FIRST 1 1 FROM DETALLE_DOC WHERE IDRUB = :id"), id))
        return QStringLiteral("Hay ventas registradas de este rubro: no se puede eliminar.");
    return {};
}

} // namespace

CategoryRecords::CategoryRecords(QSqlDatabase db, QObject *parent)
    : RecordModel(std::move(db),
                  {QStringLiteral("RUBRO"),
                   {QStringLiteral("ID"), QStringLiteral("RUBRO")},
                   QStringLiteral("ID"),
                   QStringLiteral("ID")},
                  parent)
{
    setSaveHook(check);
    setHeaderData(column(QStringLiteral("ID")), Qt::Horizontal, QStringLiteral("Nº"));
}
