/*
 * Reads Access databases for the import through the MDB Tools library. openAccess() builds an
 * AccessReader and returns it only when load() succeeds. load() checks the file header, opens the
 * database, reads the catalog and lists the non-system tables. open(sheet) binds each column of
 * the chosen table to its own buffer, and next() fetches one row into those buffers and turns it
 * into QVariants. The handle is freed by the destructor, and each table definition is freed before
 * the next open() and on destruction.
 */
#include "ImportReader.h"

#include <QDate>
#include <QFile>

#include <mdbtools.h>

// Access databases through the MDB Tools library.
namespace {

class AccessReader : public ImportReader
{
public:
    ~AccessReader() override
    {
        freeTable();
        if (m_mdb)
            mdb_close(m_mdb);
    }

    bool load(const QString &path, QString *error)
    {
        QFile f(path);
        // libmdb reads whatever it is given; a file that does not start like an Access
        // database is refused before it is handed over.
        if (!f.open(QIODevice::ReadOnly) || f.read(4) != QByteArray("\x00\x01\x00\x00", 4)) {
            *error = QStringLiteral("%1 no es una base de datos de Access.").arg(path);
            return false;
        }
        const QByteArray name = QFile::encodeName(path);
        m_mdb = mdb_open(name.constData(), MDB_NOFLAGS);
        if (!m_mdb || !mdb_read_catalog(m_mdb, MDB_TABLE)) {
            *error =
                QStringLiteral("%1 no es una base de datos de Access o está dañada.").arg(path);
            return false;
        }
        for (unsigned int i = 0; i < m_mdb->num_catalog; ++i) {
            auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m_mdb->catalog, i));
            if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
                m_sheets << QString::fromUtf8(entry->object_name);
        }
        if (m_sheets.isEmpty()) {
            *error = QStringLiteral("%1 no tiene tablas.").arg(path);
            return false;
        }
        return true;
    }

    QStringList sheets() const override { return m_sheets; }
    QStringList columnNames() const override { return m_names; }

    bool open(const QString &sheet) override
    {
        freeTable();
        // An empty name picks the first table, and load() has already refused a database with no
        // tables.
        const QString name = sheet.isEmpty() ? m_sheets.first() : sheet;
        if (!m_sheets.contains(name)) {
            m_error = QStringLiteral("La base de datos no tiene la tabla «%1».").arg(sheet);
            return false;
        }
        QByteArray n = name.toUtf8();
        m_table = mdb_read_table_by_name(m_mdb, n.data(), MDB_TABLE);
        if (!m_table || !mdb_read_columns(m_table)) {
            m_error = QStringLiteral("No se pudo leer la tabla «%1».").arg(name);
            return false;
        }
        mdb_rewind_table(m_table);
        const int columns = m_table->num_cols;
        // Each column gets a buffer of MDB_BIND_SIZE bytes and a length. The library writes
        // through these pointers, so the vectors must not be resized until the table is freed.
        m_values.assign(columns, std::vector<char>(MDB_BIND_SIZE));
        m_lengths.assign(columns, 0);
        m_numeric.assign(columns, false);
        m_names.clear();
        for (int c = 0; c < columns; ++c) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(m_table->columns, c));
            m_names << QString::fromUtf8(col->name);
            switch (col->col_type) {
            case MDB_BYTE:
            case MDB_INT:
            case MDB_LONGINT:
            case MDB_MONEY:
            case MDB_FLOAT:
            case MDB_DOUBLE:
            case MDB_NUMERIC:
                m_numeric[c] = true;
                break;
            default:
                break;
            }
            // mdb_bind_column numbers columns from 1, hence c + 1.
            mdb_bind_column(m_table, c + 1, m_values[c].data(), &m_lengths[c]);
        }
        // The row counter restarts, so rowNumber() counts from 1 within each table.
        m_row = 0;
        return true;
    }

    bool next(QVariantList &row) override
    {
        if (!m_table || !mdb_fetch_row(m_table))
            return false;
        ++m_row;
        row.clear();
        for (size_t c = 0; c < m_values.size(); ++c) {
            // A zero bound length is returned as an empty QVariant, whether the value was null or
            // empty text.
            if (m_lengths[c] == 0) {
                row << QVariant();
                continue;
            }
            const QString text = QString::fromUtf8(m_values[c].data(), m_lengths[c]);
            // Numbers come as text with a point; they are given as numbers, as a sheet would.
            bool ok = false;
            // Only columns of a numeric type are parsed. For example, "12.5" becomes the double
            // 12.5, while "0012" in a text column stays text. A numeric value that does not parse
            // is kept as text.
            const double d = m_numeric[c] ? text.toDouble(&ok) : 0;
            row << (ok ? QVariant(d) : QVariant(text));
        }
        return true;
    }
    qint64 rowNumber() const override { return m_row; }

private:
    void freeTable()
    {
        if (m_table)
            mdb_free_tabledef(m_table);
        m_table = nullptr;
    }

    MdbHandle *m_mdb = nullptr;
    MdbTableDef *m_table = nullptr;
    QStringList m_sheets;
    QStringList m_names;
    std::vector<std::vector<char>> m_values;
    std::vector<int> m_lengths;
    std::vector<bool> m_numeric;
    qint64 m_row = 0;
};

} // namespace

std::unique_ptr<ImportReader> openAccess(const QString &path, QString *error)
{
    auto r = std::make_unique<AccessReader>();
    // When load() fails, the reader is dropped and null is returned, with *error already set.
    return r->load(path, error) ? std::move(r) : nullptr;
}
