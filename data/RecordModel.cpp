/*
 * Implements the model's table interface, its edit states and the writes of single rows. Edits
 * change only the in-memory row list: edit() or insert() first keeps a copy in m_original. save()
 * builds an INSERT or UPDATE from the current row, lets the save hook see and change the values,
 * writes them in one transaction and copies the written values back. cancel() restores the copy,
 * and remove() deletes the current row by its key, or by all its loaded values when there is no
 * key. Database errors and refusals are caught by run() and kept as lastError() text.
 */
#include "RecordModel.h"

#include "Sql.h"

namespace {

// A change refused by the save hook, or found impossible, inside a transaction: it rolls back.
struct Refusal
{
    QString message;
};

// Reported when an update or delete matches no row, or more than one, by the key or values the row
// was loaded with.
const QString kChangedElsewhere = QStringLiteral(
    "El registro fue modificado o eliminado desde otro puesto. Refresque los datos.");

// An empty text is stored as no value, as the boxes show no value as an empty text.
QVariant stored(const QVariant &v)
{
    return v.typeId() == QMetaType::QString && v.toString().isEmpty() ? QVariant() : v;
}

} // namespace

RecordModel::RecordModel(QSqlDatabase db, Source source, QObject *parent)
    : QAbstractTableModel(parent)
    , m_db(std::move(db))
    , m_source(std::move(source))
{
}

void RecordModel::setFilter(const QString &condition, const QVariantMap &params)
{
    // Only kept here: the rows already loaded stay as they are until refresh() reads them again.
    m_filter = condition;
    m_filterParams = params;
}

int RecordModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: an index with a parent has no rows or columns below it.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_source.columns.size());
}

QVariant RecordModel::data(const QModelIndex &index, int role) const
{
    // The display and edit roles read the same stored value; every other role gives no value.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_rows.at(index.row()).at(index.column());
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_titles.value(section, m_source.columns.value(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool RecordModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                int role)
{
    // Only horizontal titles in the edit role, for an existing column, are kept.
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0
        || section >= columnCount())
        return false;
    m_titles.insert(section, value.toString());
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool RecordModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the current row can change, and never the key or a read-only column, as flags()
    // decides.
    if (!index.isValid() || role != Qt::EditRole || index.row() != m_current
        || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // Compared as stored, so an empty text equals no value: clearing a box that was already empty
    // starts no edit and still reports success.
    if (stored(value) == stored(m_rows.at(index.row()).at(index.column())))
        return true;
    // While browsing, edit() first keeps the row's old values in m_original for cancel() and
    // save().
    if (!editing() && !edit())
        return false;
    // Written only after edit() kept the row as it was: the row list is shared until then.
    m_rows[index.row()][index.column()] = value;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags RecordModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // An invalid index is checked as the key column, so it never gets the editable flag.
    const QString &name = index.isValid() ? m_source.columns.at(index.column()) : m_source.key;
    if (name != m_source.key && !m_source.readOnly.contains(name))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant RecordModel::value(const QString &column) const
{
    const int c = this->column(column);
    // No value when there is no current row or the column is not one of the source's columns.
    return m_current < 0 || c < 0 ? QVariant() : m_rows.at(m_current).at(c);
}

void RecordModel::setValue(const QString &column, const QVariant &value)
{
    // An unknown column gives column -1, an invalid index, which setData refuses.
    setData(index(m_current, this->column(column)), value);
}

bool RecordModel::canInsert() const
{
    // With setSingleRow, an insert is allowed only while the list is empty; an unsaved new row
    // counts as a row.
    return !m_singleRow || m_rows.isEmpty();
}

QVariantMap RecordModel::rowValues(int row) const
{
    QVariantMap values;
    for (int c = 0; c < m_source.columns.size(); ++c)
        values.insert(m_source.columns.at(c), row < 0 ? QVariant() : m_rows.at(row).at(c));
    return values;
}

void RecordModel::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void RecordModel::moveTo(int row)
{
    m_current = row;
    emit currentChanged(row);
}

bool RecordModel::run(const std::function<void()> &action)
{
    // Cleared first so that a success leaves no earlier error; exceptions other than DbError and
    // Refusal pass through.
    m_error.clear();
    try {
        action();
        return true;
    } catch (const DbError &e) {
        m_error = e.fullText();
    } catch (const Refusal &r) {
        m_error = r.message;
    }
    return false;
}

bool RecordModel::setCurrent(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    // Staying on the current row saves nothing.
    if (row == m_current)
        return true;
    // A refused save leaves the edit open and the current row unchanged, with the reason in
    // lastError().
    if (editing() && !save())
        return false;
    moveTo(row);
    return true;
}

bool RecordModel::insert()
{
    // The row being edited is saved first; calling insert() while inserting saves that new row.
    if (editing() && !save())
        return false;
    if (!canInsert()) {
        m_error = QStringLiteral("Solo puede haber un registro: modifique el que ya existe.");
        return false;
    }
    const int row = rowCount();
    // Kept so that cancel() can return to the row that was current before the insert.
    m_beforeInsert = m_current;
    beginInsertRows({}, row, row);
    // The new row holds an invalid value in every column; an empty key is bound as 0 on save.
    m_rows.append(QVariantList(m_source.columns.size()));
    endInsertRows();
    // The original of a new row is all empty values, and the save hook sees it so in
    // change.original.
    m_original = m_rows.last();
    moveTo(row);
    setState(State::Insert);
    return true;
}

bool RecordModel::edit()
{
    if (m_current < 0)
        return false;
    // A second call while already editing keeps the first copy, so cancel() returns to the row as
    // it was loaded.
    if (!editing()) {
        m_original = m_rows.at(m_current);
        setState(State::Edit);
    }
    return true;
}

QString RecordModel::keyCondition() const
{
    if (!m_source.key.isEmpty())
        return QStringLiteral(" WHERE %1 = :k").arg(m_source.key);
    // Rows without a key are found by every value they were loaded with; ROWS 1 touches one of
    // two identical rows, never both.
    QStringList parts;
    for (int c = 0; c < m_source.columns.size(); ++c)
        parts << QStringLiteral("%1 IS NOT DISTINCT FROM :o%2").arg(m_source.columns.at(c)).arg(c);
    return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "))
           + QStringLiteral(" ROWS 1");
}

QString RecordModel::writeStatement(Change::Kind kind, const QVariantMap &values) const
{
    if (kind == Change::Delete)
        return QStringLiteral("DELETE FROM %1").arg(m_source.table) + keyCondition();
    QStringList names;
    QStringList params;
    // i counts every entry of the map, skipped ones included, so a parameter's number is its
    // column's position in the key order of values; bindRow walks the same map and gets the same
    // numbers.
    int i = 0;
    for (auto it = values.begin(); it != values.end(); ++it, ++i) {
        // An update never sets the key, because keyCondition uses it to find the row; read-only
        // columns are never written.
        if ((kind == Change::Update && it.key() == m_source.key)
            || m_source.readOnly.contains(it.key()))
            continue;
        // With values code, name, price and key code: UPDATE t SET name = :v1, price = :v2 WHERE
        // code = :k, or INSERT INTO t (code, name, price) VALUES (:v0, :v1, :v2) RETURNING code.
        names << (kind == Change::Insert ? it.key() : it.key() + QStringLiteral(" = :v%1").arg(i));
        params << QStringLiteral(":v%1").arg(i);
    }
    if (kind == Change::Update) {
        return QStringLiteral("UPDATE %1 SET %2")
                   .arg(m_source.table, names.join(QStringLiteral(", ")))
               + keyCondition();
    }
    QString statement = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(m_source.table, names.join(QStringLiteral(", ")),
                                 params.join(QStringLiteral(", ")));
    if (!m_source.key.isEmpty())
        statement += QStringLiteral(" RETURNING ") + m_source.key;
    return statement;
}

void RecordModel::bindRow(QSqlQuery &q, const Change &change) const
{
    int i = 0;
    for (auto it = change.values.begin(); it != change.values.end(); ++it, ++i) {
        // A delete binds only its condition.
        if (change.kind == Change::Delete)
            break;
        if (m_source.readOnly.contains(it.key()))
            continue;
        if (it.key() == m_source.key) {
            // On insert the key is bound as an integer, so an empty key goes in as 0.
            if (change.kind == Change::Insert)
                q.bindValue(QStringLiteral(":v%1").arg(i), it.value().toInt());
            continue;
        }
        q.bindValue(QStringLiteral(":v%1").arg(i), stored(it.value()));
    }
    if (change.kind == Change::Insert)
        return;
    if (!m_source.key.isEmpty()) {
        // Updates and deletes find the row by the key it had when loaded, not by a value edited
        // since.
        q.bindValue(QStringLiteral(":k"), change.original.value(m_source.key));
        return;
    }
    // Without a key, every column's loaded value is bound to the :oN names that keyCondition
    // built.
    for (int c = 0; c < m_source.columns.size(); ++c)
        q.bindValue(QStringLiteral(":o%1").arg(c), change.original.value(m_source.columns.at(c)));
}

void RecordModel::write(QSqlQuery &q, const Change &change) const
{
    try {
        sql::exec(q);
    } catch (const DbError &e) {
        // When the refusal callback gives a sentence for this error, that sentence replaces the
        // database's error.
        const QString refusal = m_writeRefusal ? m_writeRefusal(e, change) : QString();
        if (!refusal.isEmpty())
            throw Refusal{refusal};
        // Otherwise the original DbError goes on to run().
        throw;
    }
}

bool RecordModel::save()
{
    if (!editing())
        return true;
    // The Insert state writes an INSERT, and the Edit state an UPDATE.
    const Change::Kind kind = m_state == State::Insert ? Change::Insert : Change::Update;
    QVariantMap written;
    const bool ok = run([&] {
        sql::inTransaction(m_db, [&] {
            // values is the row as edited, and original is the copy kept by edit() or insert().
            Change change{kind, rowValues(m_current), {}};
            for (int c = 0; c < m_source.columns.size(); ++c)
                change.original.insert(m_source.columns.at(c), m_original.at(c));
            // A refusal, or a DbError thrown by the hook, leaves the transaction and nothing is
            // written.
            if (m_hook) {
                const QString refusal = m_hook(m_db, change);
                if (!refusal.isEmpty())
                    throw Refusal{refusal};
            }
            // Built after the hook, so any columns the hook added are written too.
            QSqlQuery q = sql::prepare(m_db, writeStatement(kind, change.values));
            bindRow(q, change);
            write(q, change);
            // On an insert with a key, the RETURNING row gives the stored key, which is then kept
            // in the row.
            if (kind == Change::Insert && !m_source.key.isEmpty() && q.next())
                change.values.insert(m_source.key, q.value(0));
            else if (kind == Change::Update && q.numRowsAffected() != 1)
                throw Refusal{kChangedElsewhere};
            written = change.values;
        });
    });
    if (!ok)
        return false;
    // The shown row takes the values as written, with the hook's changes and the new key and with
    // empty texts turned into no value; columns the hook added outside the source are not kept.
    for (int c = 0; c < m_source.columns.size(); ++c)
        m_rows[m_current][c] = stored(written.value(m_source.columns.at(c)));
    emit dataChanged(index(m_current, 0), index(m_current, columnCount() - 1));
    setState(State::Browse);
    // Emitted so that bound boxes read the row again, although the row number did not change.
    emit currentChanged(m_current);
    emit rowWritten();
    return true;
}

void RecordModel::cancel()
{
    // The unsaved new row, always the last, is dropped and the row current before insert()
    // returns; when that was -1 (an empty list), no row is current.
    if (m_state == State::Insert) {
        const int row = m_current;
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
        setState(State::Browse);
        moveTo(qMin(m_beforeInsert, rowCount() - 1));
        return;
    }
    if (m_state == State::Edit) {
        // The kept copy replaces the edited values; nothing reaches the database.
        m_rows[m_current] = m_original;
        emit dataChanged(index(m_current, 0), index(m_current, columnCount() - 1));
        setState(State::Browse);
        emit currentChanged(m_current);
    }
}

bool RecordModel::remove()
{
    // Removing an unsaved new row only discards it.
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    // Unsaved edits are dropped first, so the delete matches the row as it was loaded.
    cancel();
    if (m_current < 0)
        return false;
    const bool ok = run([&] {
        sql::inTransaction(m_db, [&] {
            // For a delete, values and original are both the row as loaded.
            Change change{Change::Delete, rowValues(m_current), rowValues(m_current)};
            if (m_hook) {
                const QString refusal = m_hook(m_db, change);
                if (!refusal.isEmpty())
                    throw Refusal{refusal};
            }
            QSqlQuery q = sql::prepare(m_db, writeStatement(Change::Delete, change.values));
            bindRow(q, change);
            write(q, change);
            if (q.numRowsAffected() != 1)
                throw Refusal{kChangedElsewhere};
        });
    });
    if (!ok)
        return false;
    const int row = m_current;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    // Rows below m_loaded came from the database; removing a row inserted here since does not
    // change that count.
    if (row < m_loaded)
        --m_loaded;
    // The row that followed takes the removed row's number; removing the last row makes the new
    // last row current, or none when the list is empty.
    moveTo(qMin(row, rowCount() - 1));
    emit rowWritten();
    return true;
}
