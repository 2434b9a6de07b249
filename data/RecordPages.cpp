/*
 * Loads the rows of a RecordModel, either all at once or, when the model is paged, as a window of
 * pages. read() builds one SELECT for each page with keyset conditions on the key, and load()
 * wraps it in its own transaction. setWindow() replaces the rows, while fetchMore() and
 * fetchBefore() add pages at either end. first(), last(), seek(), seekFound() and refresh() choose
 * the page to load and the row that becomes current, saving an edited row before leaving it.
 * m_loaded marks where the database rows end and rows inserted since begin.
 */
#include "RecordModel.h"

#include "Sql.h"

#include <algorithm>

// The rows of a paged model are a window of the table in key order, found by key (keyset
// queries), never by counting rows from the start: "last" or a search near the end of a million
// rows costs what the first page costs.

bool RecordModel::paged() const
{
    // Paging needs a key, ordering by that key and a page size; otherwise every load reads every
    // row and pageSize is ignored.
    return m_source.pageSize > 0 && !m_source.key.isEmpty() && m_source.orderBy == m_source.key;
}

QList<QVariantList> RecordModel::load(Page page, const QVariant &key, int limit) const
{
    return sql::inTransaction(m_db, [&] { return read(page, key, limit); });
}

QList<QVariantList> RecordModel::read(Page page, const QVariant &key, int limit) const
{
    // Pages before a key and the last page are read in descending order, so ROWS takes the rows
    // nearest the key or the end; they are reversed below.
    const bool backwards = page == Page::Before || page == Page::Last;
    QStringList conditions;
    if (!m_filter.isEmpty())
        conditions << QStringLiteral("(") + m_filter + QStringLiteral(")");
    if (page == Page::Before)
        conditions << m_source.key + QStringLiteral(" < :key");
    else if (page == Page::From)
        conditions << m_source.key + QStringLiteral(" >= :key");
    else if (page == Page::After)
        conditions << m_source.key + QStringLiteral(" > :key");
    QString statement = QStringLiteral("SELECT %1 FROM %2")
                            .arg(m_source.columns.join(QStringLiteral(", ")), m_source.table);
    if (!conditions.isEmpty())
        statement += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (!m_source.orderBy.isEmpty()) {
        // For Before with key 500 and page 50: WHERE code < :key ORDER BY code DESC ROWS 50 gives
        // 499 down to 450, which become 450 to 499 once reversed.
        statement += QStringLiteral(" ORDER BY ") + m_source.orderBy
                     + (backwards ? QStringLiteral(" DESC") : QString());
    }
    // ROWS is added only when paged, so a model that is not paged reads every row whatever limit
    // is.
    if (paged())
        statement += QStringLiteral(" ROWS %1").arg(limit);

    QList<QVariantList> rows;
    QSqlQuery q = sql::prepare(m_db, statement);
    // Read once, in order: the driver keeps no copy of the rows read.
    q.setForwardOnly(true);
    for (auto it = m_filterParams.begin(); it != m_filterParams.end(); ++it)
        q.bindValue(it.key(), it.value());
    // First and Last pages have no :key in their statement.
    if (page != Page::First && page != Page::Last)
        q.bindValue(QStringLiteral(":key"), key);
    sql::exec(q);
    const int columns = int(m_source.columns.size());
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        rows << row;
    }
    if (backwards)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

void RecordModel::setWindow(QList<QVariantList> rows, bool moreBefore, bool moreAfter,
                            const QVariant &keep, int otherwise)
{
    const int keyColumn = column(m_source.key);
    // The default row is otherwise, clamped into the new rows, or -1 when there are none; the row
    // whose key equals keep takes its place.
    int row = rows.isEmpty() ? -1 : qBound(0, otherwise, int(rows.size()) - 1);
    for (int r = 0; keep.isValid() && keyColumn >= 0 && r < rows.size(); ++r) {
        if (rows.at(r).at(keyColumn) == keep)
            row = r;
    }
    beginResetModel();
    m_rows = std::move(rows);
    m_moreBefore = moreBefore;
    m_moreAfter = moreAfter;
    // Every row of the new window came from the database.
    m_loaded = int(m_rows.size());
    // loaded is the count before views react to the reset; m_loaded minus loaded is how many rows
    // were put on top during endResetModel. Example: 75 rows, row 25 found, 50 added on reset, so
    // row 75 becomes current.
    const int loaded = m_loaded;
    endResetModel();
    // A view may have loaded the page before at once, on being reset to its top.
    moveTo(row < 0 ? row : row + m_loaded - loaded);
}

bool RecordModel::loadAround(const QVariant &key, bool mustFind)
{
    QList<QVariantList> before;
    QList<QVariantList> from;
    // Both halves are read in one transaction; on failure the rows stay as they were and
    // lastError() says why.
    if (!run([&] { sql::inTransaction(m_db, [&] { readAround(key, &before, &from); }); }))
        return false;
    return showAround(key, std::move(before), std::move(from), mustFind);
}

void RecordModel::readAround(const QVariant &key, QList<QVariantList> *before,
                             QList<QVariantList> *from) const
{
    // Both halves from one snapshot: a row stored meanwhile is in both or in neither.
    *before = read(Page::Before, key, m_source.pageSize / 2);
    *from = read(Page::From, key, m_source.pageSize);
}

bool RecordModel::showAround(const QVariant &key, QList<QVariantList> before,
                             QList<QVariantList> from, bool mustFind)
{
    // from starts at the first key not below key, so its first row is key's row exactly when that
    // row exists.
    if (mustFind && (from.isEmpty() || from.first().at(column(m_source.key)) != key))
        return false;
    // The key's row comes right after the before half. Example with page 50: up to 25 rows before
    // and 50 from the key, so the key's row is at index before.size().
    const int at = int(before.size());
    // A full half page or a full page is taken to mean that more rows may lie beyond it.
    const bool moreBefore = at == m_source.pageSize / 2;
    const bool moreAfter = from.size() == m_source.pageSize;
    // When key's row is gone (mustFind false), the index at falls on the row that followed it.
    setWindow(before + from, moreBefore, moreAfter, key, at);
    return true;
}

bool RecordModel::canFetchMore(const QModelIndex &parent) const
{
    // Not while inserting, and only with a loaded row whose key anchors the next page.
    return !parent.isValid() && m_moreAfter && m_loaded > 0 && m_state != State::Insert;
}

void RecordModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    const int keyColumn = column(m_source.key);
    QList<QVariantList> rows;
    // The anchor is the last database row, not the rows inserted since.
    const QVariant lastKey = m_rows.at(m_loaded - 1).at(keyColumn);
    if (!run([&] { rows = load(Page::After, lastKey, m_source.pageSize); }))
        return;
    // Judged on the full page, before duplicates are removed.
    m_moreAfter = rows.size() == m_source.pageSize;
    // Rows inserted here since are already listed, after the loaded ones.
    for (int r = m_loaded; r < m_rows.size(); ++r) {
        // Matched by key: a saved insert holds the key that RETURNING gave.
        const QVariant key = m_rows.at(r).at(keyColumn);
        rows.removeIf([&](const QVariantList &row) { return row.at(keyColumn) == key; });
    }
    if (rows.isEmpty())
        return;
    const int n = int(rows.size());
    // Inserted between the loaded rows and those inserted since.
    beginInsertRows({}, m_loaded, m_loaded + n - 1);
    for (int i = 0; i < n; ++i)
        m_rows.insert(m_loaded + i, rows.at(i));
    endInsertRows();
    // Views and the boxes follow the same row through their persistent indexes.
    if (m_current >= m_loaded)
        m_current += n;
    // cancel() returns to this row, so it follows the shift too.
    if (m_beforeInsert >= m_loaded)
        m_beforeInsert += n;
    m_loaded += n;
}

bool RecordModel::canFetchBefore() const
{
    return m_moreBefore && m_loaded > 0 && m_state != State::Insert;
}

int RecordModel::fetchBefore()
{
    if (!canFetchBefore())
        return 0;
    QList<QVariantList> rows;
    // The first listed row is a loaded one, as inserted rows come after the loaded rows.
    const QVariant firstKey = m_rows.first().at(column(m_source.key));
    if (!run([&] { rows = load(Page::Before, firstKey, m_source.pageSize); }))
        return 0;
    m_moreBefore = rows.size() == m_source.pageSize;
    const int n = int(rows.size());
    if (n == 0)
        return 0;
    beginInsertRows({}, 0, n - 1);
    // Prepended in key order, because read() reverses a Before page.
    m_rows = rows + m_rows;
    endInsertRows();
    // Every index moves down by n, including those of rows inserted since.
    if (m_current >= 0)
        m_current += n;
    if (m_beforeInsert >= 0)
        m_beforeInsert += n;
    m_loaded += n;
    return n;
}

bool RecordModel::first()
{
    // Nothing before the window: the table's first row is already loaded.
    if (!m_moreBefore)
        return setCurrent(0);
    if (editing() && !save())
        return false;
    QList<QVariantList> rows;
    if (!run([&] { rows = load(Page::First, {}, m_source.pageSize); }))
        return false;
    // False when the table, or the filter, leaves no rows.
    setWindow(rows, false, rows.size() == m_source.pageSize, {}, 0);
    return m_current == 0;
}

bool RecordModel::previous()
{
    // At the top of the window a page before is loaded and m_current moves down by its size, so
    // m_current - 1 is its last row; with nothing before, setCurrent(-1) fails.
    if (m_current == 0)
        fetchBefore();
    return setCurrent(m_current - 1);
}

bool RecordModel::next()
{
    // At the last database row, the next page is loaded between it and any rows inserted since.
    if (m_current == m_loaded - 1)
        fetchMore();
    return setCurrent(m_current + 1);
}

bool RecordModel::last()
{
    // Nothing after the window: the last listed row, which may be a row inserted here.
    if (!m_moreAfter)
        return setCurrent(rowCount() - 1);
    if (editing() && !save())
        return false;
    QList<QVariantList> rows;
    if (!run([&] { rows = load(Page::Last, {}, m_source.pageSize); }))
        return false;
    // The last page with its final row current; rows may remain before it only when the page came
    // back full.
    setWindow(rows, rows.size() == m_source.pageSize, false, {}, int(rows.size()) - 1);
    return m_current >= 0;
}

int RecordModel::loadedRow(const QVariant &key) const
{
    const int keyColumn = column(m_source.key);
    // A linear search of the loaded rows; also -1 when the key is not one of the listed columns.
    for (int r = 0; keyColumn >= 0 && r < m_rows.size(); ++r) {
        if (m_rows.at(r).at(keyColumn) == key)
            return r;
    }
    return -1;
}

bool RecordModel::seek(const QVariant &key)
{
    if (column(m_source.key) < 0)
        return false;
    // Already loaded: setCurrent() saves an edit itself.
    if (const int r = loadedRow(key); r >= 0)
        return setCurrent(r);
    if (editing() && !save())
        return false;
    if (!paged()) {
        // Stored since the rows were loaded (another window, another register).
        if (!refresh())
            return false;
        const int r = loadedRow(key);
        // refresh() has reloaded every row, so a row stored since is found now.
        return r >= 0 && setCurrent(r);
    }
    // Paged: the key's page is loaded only when its row exists; otherwise the rows stay as they
    // were.
    return loadAround(key, true);
}

bool RecordModel::seekFound(const std::function<QVariant()> &find)
{
    QVariant key;
    // When editing, not paged or without a key column, find runs in its own transaction and seek()
    // does the rest.
    if (editing() || !paged() || column(m_source.key) < 0) {
        // The edited row is saved first only when another row is found.
        return run([&] { key = sql::inTransaction(m_db, find); }) && key.isValid() && seek(key);
    }
    // One transaction for the search and the rows around what it found.
    int loaded = -1;
    QList<QVariantList> before;
    QList<QVariantList> from;
    if (!run([&] {
            sql::inTransaction(m_db, [&] {
                key = find();
                // A row that is already loaded needs no reading around it.
                loaded = key.isValid() ? loadedRow(key) : -1;
                before.clear();
                from.clear();
                if (key.isValid() && loaded < 0)
                    readAround(key, &before, &from);
            });
        }))
        return false;
    // find found nothing, so the window stays as it was.
    if (!key.isValid())
        return false;
    if (loaded >= 0)
        return setCurrent(loaded);
    // The found key must be the first row read from it; otherwise nothing changes.
    return showAround(key, std::move(before), std::move(from), true);
}

bool RecordModel::refresh()
{
    if (editing()) {
        m_error = QStringLiteral("Guarde o cancele los cambios antes de refrescar.");
        return false;
    }
    // The current row's key, or no value without a key column or a current row.
    const QVariant keep = m_source.key.isEmpty() ? QVariant() : value(m_source.key);
    if (paged() && keep.isValid())
        return loadAround(keep, false);
    QList<QVariantList> rows;
    if (!run([&] { rows = load(Page::First, {}, m_source.pageSize); }))
        return false;
    // The current row is kept by key when it is still there, or else by the same number clamped;
    // rows remain after only when paged and the page came back full.
    setWindow(rows, false, paged() && rows.size() == m_source.pageSize, keep, m_current);
    return true;
}
