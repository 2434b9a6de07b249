/*
 * Each lookup goes through load, which reads every matching row inside sql::inTransaction and only
 * then resets the model, makes the first row current and emits currentChanged. close empties the
 * rows the same way, and setCurrentRow moves within the rows already read. The grid sees three
 * columns as display text, while current() hands the whole Articulo, including IVA and rubro, to
 * the panels that follow the signal.
 */
#include "ArticleQuery.h"

#include "Sql.h"

ArticleQuery::ArticleQuery(QObject *parent)
    : QAbstractTableModel(parent)
{
}

bool ArticleQuery::byCode(const QString &code)
{
    return load(QStringLiteral("SELECT ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, ID_RUBRO FROM ARTICULOS "
                               "WHERE CODIGO = :cod"),
                QStringLiteral(":cod"), code);
}

bool ArticleQuery::byDescription(const QString &pattern)
{
    // The pattern is a whole description with a wildcard on each side: the parameter would
    // otherwise take the column's length and refuse it.
    return load(QStringLiteral("SELECT ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, ID_RUBRO FROM ARTICULOS "
                               "WHERE DESCRIPCION LIKE CAST(:des AS VARCHAR(62)) ORDER BY DESCRIPCION, ID"),
                QStringLiteral(":des"), pattern);
}

bool ArticleQuery::load(const QString &statement, const QString &param, const QString &value)
{
    // The rows are read before beginResetModel, so a query that throws leaves the rows and the
    // current row shown until then untouched.
    QList<Articulo> rows = sql::inTransaction(m_db, [&] {
        QList<Articulo> result;
        QSqlQuery q = sql::prepare(m_db, statement);
        q.bindValue(param, value);
        sql::exec(q);
        while (q.next()) {
            Articulo a;
            a.id = q.value(0).toInt();
            a.codigo = q.value(1).toString().trimmed();
            a.descripcion = q.value(2).toString();
            a.precio = Money::fromDouble(q.value(3).toDouble());
            a.iva = Rate::fromDouble(q.value(4).toDouble());
            a.idRubro = q.value(5).toInt();
            result.append(a);
        }
        return result;
    });
    beginResetModel();
    m_rows = std::move(rows);
    // The first row becomes current when anything was found; -1 otherwise, which current() turns
    // into nullptr.
    m_current = m_rows.isEmpty() ? -1 : 0;
    endResetModel();
    // The signal is emitted after every lookup, even one that finds the same article again, so the
    // panels always refresh.
    emit currentChanged();
    return !m_rows.isEmpty();
}

void ArticleQuery::close()
{
    beginResetModel();
    m_rows.clear();
    m_current = -1;
    endResetModel();
    emit currentChanged();
}

void ArticleQuery::setCurrentRow(int row)
{
    // A row out of range, or the row already current, is ignored without a signal.
    if (row < 0 || row >= m_rows.size() || row == m_current)
        return;
    m_current = row;
    emit currentChanged();
}

const Articulo *ArticleQuery::current() const
{
    return m_current >= 0 ? &m_rows.at(m_current) : nullptr;
}

QByteArray ArticleQuery::photo(int articleId) const
{
    return sql::inTransaction(m_db, [&] {
        QSqlQuery q = sql::prepare(m_db, QStringLiteral("SELECT FOTO FROM ARTICULOS WHERE ID = :id"));
        q.bindValue(QStringLiteral(":id"), articleId);
        sql::exec(q);
        // An id with no row gives empty bytes, the same as an article without a picture.
        return q.next() ? q.value(0).toByteArray() : QByteArray();
    });
}

int ArticleQuery::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no child rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ArticleQuery::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ArticleQuery::data(const QModelIndex &index, int role) const
{
    // Only the display role is answered; the price is shown through Money's own text.
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const Articulo &a = m_rows.at(index.row());
    switch (index.column()) {
    case CODIGO: return a.codigo;
    case DESCRIPCION: return a.descripcion;
    case PRECIO_VTA: return a.precio.toString();
    default: return {};
    }
}

QVariant ArticleQuery::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case CODIGO: return QStringLiteral("CODIGO");
    case DESCRIPCION: return QStringLiteral("DESCRIPCION");
    case PRECIO_VTA: return QStringLiteral("PRECIO_VTA");
    default: return {};
    }
}
