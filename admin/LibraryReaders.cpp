#include "ImportReader.h"

#include <QDate>
#include <QFile>

#include <freexl.h>
#include <mdbtools.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// .xls through FreeXL and Access databases through the MDB Tools library.
namespace {

// FreeXL reads past its own buffers on some damaged files (found by fuzzing). So the whole book
// is read first in a child process, which only calls the library and ends: a file that kills
// it is refused, instead of taking down the program and the sale open at the counter.
bool readsWholeInAChild(const QByteArray &name)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return true; // no child to try it in: read it here, as any other file
    if (pid == 0) {
        const void *book = nullptr;
        if (freexl_open(name.constData(), &book) == FREEXL_OK) {
            unsigned int sheets = 0;
            freexl_get_info(book, FREEXL_BIFF_SHEET_COUNT, &sheets);
            for (unsigned short s = 0; s < sheets; ++s) {
                const char *sheetName = nullptr;
                unsigned int rows = 0;
                unsigned short columns = 0;
                freexl_get_worksheet_name(book, s, &sheetName);
                if (freexl_select_active_worksheet(book, s) != FREEXL_OK
                    || freexl_worksheet_dimensions(book, &rows, &columns) != FREEXL_OK)
                    continue;
                for (unsigned int r = 0; r < rows; ++r) {
                    for (unsigned short c = 0; c < columns; ++c) {
                        FreeXL_CellValue v;
                        freexl_get_cell_value(book, r, c, &v);
                    }
                }
            }
            freexl_close(book);
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class XlsReader : public ImportReader
{
public:
    ~XlsReader() override
    {
        if (m_handle)
            freexl_close(m_handle);
    }

    bool load(const QString &path, QString *error)
    {
        const QByteArray name = QFile::encodeName(path);
        if (!readsWholeInAChild(name) || freexl_open(name.constData(), &m_handle) != FREEXL_OK) {
            *error = QStringLiteral("%1 no es un archivo .xls (Excel 97-2003) o está dañado.").arg(path);
            return false;
        }
        unsigned int info = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK
            && info != FREEXL_BIFF_PLAIN) {
            *error = QStringLiteral("%1 está protegido con contraseña.").arg(path);
            return false;
        }
        unsigned int count = 0;
        freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count);
        for (unsigned short i = 0; i < count; ++i) {
            const char *sheet = nullptr;
            freexl_get_worksheet_name(m_handle, i, &sheet);
            m_sheets << QString::fromUtf8(sheet ? sheet : "");
        }
        if (m_sheets.isEmpty()) {
            *error = QStringLiteral("%1 no tiene hojas.").arg(path);
            return false;
        }
        return true;
    }

    QStringList sheets() const override { return m_sheets; }
    bool open(const QString &sheet) override
    {
        const qsizetype i = sheet.isEmpty() ? 0 : m_sheets.indexOf(sheet);
        if (i < 0 || freexl_select_active_worksheet(m_handle, (unsigned short)i) != FREEXL_OK
            || freexl_worksheet_dimensions(m_handle, &m_rows, &m_columns) != FREEXL_OK) {
            m_error = QStringLiteral("El libro no tiene la hoja «%1».").arg(sheet);
            return false;
        }
        m_row = 0;
        return true;
    }

    bool next(QVariantList &row) override
    {
        if (m_row >= m_rows)
            return false;
        row.clear();
        for (unsigned short c = 0; c < m_columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(m_handle, m_row, c, &v) != FREEXL_OK) {
                m_error = QStringLiteral("Fila %1: el archivo está dañado.").arg(m_row + 1);
                return false;
            }
            switch (v.type) {
            case FREEXL_CELL_INT: row << double(v.value.int_value); break;
            case FREEXL_CELL_DOUBLE: row << v.value.double_value; break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: row << QString::fromUtf8(v.value.text_value); break;
            case FREEXL_CELL_DATE:
                row << QDate::fromString(QString::fromLatin1(v.value.text_value), Qt::ISODate);
                break;
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: row << QString::fromLatin1(v.value.text_value); break;
            default: row << QVariant(); break;
            }
        }
        ++m_row;
        return true;
    }
    qint64 rowNumber() const override { return m_row; }

private:
    const void *m_handle = nullptr;
    QStringList m_sheets;
    unsigned int m_rows = 0;
    unsigned short m_columns = 0;
    unsigned int m_row = 0;
};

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
            *error = QStringLiteral("%1 no es una base de datos de Access o está dañada.").arg(path);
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
        m_values.assign(columns, std::vector<char>(MDB_BIND_SIZE));
        m_lengths.assign(columns, 0);
        m_numeric.assign(columns, false);
        m_names.clear();
        for (int c = 0; c < columns; ++c) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(m_table->columns, c));
            m_names << QString::fromUtf8(col->name);
            switch (col->col_type) {
            case MDB_BYTE: case MDB_INT: case MDB_LONGINT: case MDB_MONEY: case MDB_FLOAT:
            case MDB_DOUBLE: case MDB_NUMERIC:
                m_numeric[c] = true;
                break;
            default: break;
            }
            mdb_bind_column(m_table, c + 1, m_values[c].data(), &m_lengths[c]);
        }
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
            if (m_lengths[c] == 0) {
                row << QVariant();
                continue;
            }
            const QString text = QString::fromUtf8(m_values[c].data(), m_lengths[c]);
            // Numbers come as text with a point; they are given as numbers, as a sheet would.
            bool ok = false;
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

template <class Reader>
std::unique_ptr<ImportReader> make(const QString &path, QString *error)
{
    auto r = std::make_unique<Reader>();
    return r->load(path, error) ? std::move(r) : nullptr;
}

} // namespace

std::unique_ptr<ImportReader> openXls(const QString &path, QString *error)
{
    return make<XlsReader>(path, error);
}

std::unique_ptr<ImportReader> openAccess(const QString &path, QString *error)
{
    return make<AccessReader>(path, error);
}
