/*
 * A list model fed by a surname prefix. setPrefix reads the first page and resets the model.
 * fetchMore appends further pages while the last page read was full. Each page is read in its own
 * transaction.
 */
#include "CustomerMatches.h"

#include "Sql.h"

CustomerMatches::CustomerMatches(QSqlDatabase db, QObject *parent)
    : QAbstractListModel(parent)
    , m_db(std::move(db))
{
}

void CustomerMatches::setPrefix(const QString &prefix)
{
    QList<Cliente> rows;
    m_prefix = prefix;
    if (!prefix.isEmpty())
        rows = readPage(0);
    beginResetModel();
    m_rows = std::move(rows);
    // A full page suggests more rows. With exactly 50 matches, one further fetch comes back empty
    // and clears m_more.
    m_more = m_rows.size() == kPage;
    endResetModel();
}

QList<Cliente> CustomerMatches::readPage(qsizetype from) const
{
    return sql::inTransaction(m_db, [&] {
        // Ending the order with ID gives customers with equal names a fixed order, so paging
        // neither repeats nor skips rows while the data stays the same.
        QSqlQuery q = sql::prepare(
            m_db, QStringLiteral("SELECT ID, NOMBRES, APELLIDOS FROM CLIENTES "
                                 "WHERE UPPER(APELLIDOS) STARTING WITH UPPER(:prefijo) "
                                 "ORDER BY UPPER(APELLIDOS), NOMBRES, ID ROWS :desde TO :hasta"));
        q.bindValue(QStringLiteral(":prefijo"), m_prefix);
        // ROWS is 1-based and inclusive: from 0 reads rows 1 to 50, and from 50 reads rows 51 to
        // 100.
        q.bindValue(QStringLiteral(":desde"), from + 1);
        q.bindValue(QStringLiteral(":hasta"), from + kPage);
        return readCustomers(q);
    });
}

bool CustomerMatches::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_more;
}

void CustomerMatches::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    QList<Cliente> page;
    try {
        page = readPage(m_rows.size());
    } catch (const DbError &) {
        // The rows already listed stay usable; the next prefix typed reads again.
        m_more = false;
        return;
    }
    m_more = page.size() == kPage;
    if (page.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page.size() - 1));
    m_rows.append(page);
    endInsertRows();
}

int CustomerMatches::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CustomerMatches::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Cliente &c = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // Blank names show the surname alone, without a trailing comma.
        return c.nombres.trimmed().isEmpty() ? c.apellidos
                                             : c.apellidos + QStringLiteral(", ") + c.nombres;
    case Qt::EditRole:
        return c.apellidos;
    case ClienteIdRole:
        return c.id;
    case NombresRole:
        return c.nombres;
    default:
        return {};
    }
}
