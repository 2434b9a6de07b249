#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class DbError;

// The rows of one table for a maintenance window, edited one row at a time. Every save and every
// delete is its own short transaction, committed at once; nothing is held open while the user
// types. Columns are named by the program, never by input; values are always bound.
//
// States: browsing, editing the current row, or inserting a new row (kept at the end until it is
// saved). Moving to another row while editing saves the edited row first; when that save is
// refused the move does not happen.
class RecordModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class State { Browse, Edit, Insert };

    struct Source
    {
        QString table;
        QStringList columns;
        // The column that names a row (assigned by the database on insert when given as 0). A
        // table without one has its rows found by their values as loaded, one row at a time.
        QString key;
        QString orderBy;
        // Columns loaded and shown but never written (computed by the database).
        QStringList readOnly{};
        // When the rows are ordered by the key: how many are loaded at a time. The rows loaded are
        // then a window of the table around the current row, found by key: the next ones as a
        // view scrolls down to them (fetchMore), the ones before as it scrolls up (fetchBefore);
        // first(), last(), seek() and refresh() load the page they land on, never the rows up
        // to it. 0 loads them all at once.
        int pageSize = 0;
    };

    // One row's change as the save hook sees it, inside the save's transaction. values holds the
    // row as it will be written; the hook may change them or add columns the window does not show
    // (written, never read back). For a delete, values is the row as loaded.
    struct Change
    {
        enum Kind { Insert, Update, Delete } kind;
        QVariantMap values;
        QVariantMap original;
    };
    // Returns an empty text to go on, or the Spanish sentence that refuses the change. May throw
    // DbError. Runs again when the save is retried after an update conflict.
    using SaveHook = std::function<QString(const QSqlDatabase &db, Change &change)>;
    // The Spanish sentence for a write the database refused by a rule of the table (a unique
    // index), or an empty text to report the database's own error.
    using WriteRefusal = std::function<QString(const DbError &error, const Change &change)>;

    RecordModel(QSqlDatabase db, Source source, QObject *parent = nullptr);

    void setSaveHook(SaveHook hook) { m_hook = std::move(hook); }
    void setWriteRefusal(WriteRefusal refusal) { m_writeRefusal = std::move(refusal); }
    // A constant condition with named parameters (values bound from params) that limits the rows
    // the next refresh() loads; an empty condition loads them all.
    void setFilter(const QString &condition, const QVariantMap &params = {});
    // At most one row: inserting is possible only while the table is empty.
    void setSingleRow(bool single) { m_singleRow = single; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // A title for a column other than its name.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    // Changing a value of the current row while browsing starts editing it.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;
    // Paged: whether rows before the first loaded one remain, and loading a page of them at the
    // top. Returns how many were added (0 on error, with lastError()).
    bool canFetchBefore() const;
    int fetchBefore();

    int column(const QString &name) const { return int(m_source.columns.indexOf(name)); }
    QVariant value(const QString &column) const;
    void setValue(const QString &column, const QVariant &value);

    State state() const { return m_state; }
    bool editing() const { return m_state != State::Browse; }
    int current() const { return m_current; }
    bool canInsert() const;

    // Every action returns false when it did not happen; lastError() then says why, in Spanish.
    bool setCurrent(int row);
    bool first();
    bool previous();
    bool next();
    bool last();
    // Makes the row with this key the current one, loading the page around it when it is not
    // loaded (or stored since). False when there is no such row.
    bool seek(const QVariant &key);
    // The same for the key that find returns (an invalid one when there is none), found inside
    // the transaction that reads the rows around it. find may throw DbError.
    bool seekFound(const std::function<QVariant()> &find);
    bool insert();
    bool edit();
    bool save();
    void cancel();
    bool remove();
    // Loads the rows again (unless editing), keeping the current row when it is still there.
    virtual bool refresh();
    const QString &lastError() const { return m_error; }

signals:
    void currentChanged(int row);
    void stateChanged(State state);
    // A row was stored or deleted: whoever shows these rows elsewhere reads them again.
    void rowWritten();

protected:
    // Runs action, turning a DbError into lastError(); false when it threw.
    bool run(const std::function<void()> &action);

private:
    QVariantMap rowValues(int row) const;
    enum class Page { First, Before, From, After, Last };
    bool paged() const;
    // The rows of a page in key order: the first or last `limit` rows of the table, or those
    // before, from or after a key. Not paged: all rows. Throws DbError.
    QList<QVariantList> load(Page page, const QVariant &key, int limit) const;
    // The same inside the caller's transaction.
    QList<QVariantList> read(Page page, const QVariant &key, int limit) const;
    // Replaces the rows loaded; the current row becomes the one with key keep, or else the row
    // numbered otherwise.
    void setWindow(QList<QVariantList> rows, bool moreBefore, bool moreAfter, const QVariant &keep,
                   int otherwise);
    // Loads half a page before the key and a page from it; with mustFind, only when the key's row
    // is there (false, the rows left as they were, when it is not).
    bool loadAround(const QVariant &key, bool mustFind);
    // Its two parts: reading the rows (inside the caller's transaction; throws DbError) and
    // making them the rows loaded.
    void readAround(const QVariant &key, QList<QVariantList> *before,
                    QList<QVariantList> *from) const;
    bool showAround(const QVariant &key, QList<QVariantList> before, QList<QVariantList> from,
                    bool mustFind);
    // The loaded row with this key, or -1.
    int loadedRow(const QVariant &key) const;
    QString writeStatement(Change::Kind kind, const QVariantMap &values) const;
    QString keyCondition() const;
    void bindRow(QSqlQuery &q, const Change &change) const;
    // Executes a write; a refusal the table's rule explains is thrown as that sentence.
    void write(QSqlQuery &q, const Change &change) const;
    void setState(State state);
    void moveTo(int row);

    QSqlDatabase m_db;
    Source m_source;
    SaveHook m_hook;
    WriteRefusal m_writeRefusal;
    QString m_filter;
    QVariantMap m_filterParams;
    bool m_singleRow = false;
    bool m_moreBefore = false; // paged, and rows remain before the first loaded one
    bool m_moreAfter = false;  // paged, and rows remain after the last loaded one
    int m_loaded = 0;          // rows loaded from the database; rows inserted since come after them
    QHash<int, QString> m_titles;
    QList<QVariantList> m_rows;
    QVariantList m_original; // the current row as it was before editing
    int m_current = -1;
    int m_beforeInsert = -1;
    State m_state = State::Browse;
    QString m_error;
};
