#include "LocalCopy.h"

#include "AppPaths.h"
#include "CopiedTables.h"
#include "DbError.h"
#include "SchemaCatalogue.h"
#include "Sql.h"
#include "Tdm.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

constexpr qint64 kProgressEvery = 10'000;
// Rows in one block of the first copy: as many as keep its statement and its parameters well
// inside the engine's 64 kB limits.
constexpr int kBlockRows = 50;

// The counter value up to which every change on the server is committed: the counter itself,
// or just below the first value a transaction still under way took (CAMBIO_NUEVO keeps it where
// the monitoring tables show it). Read before the snapshot that copies, so whatever is at or below
// it was committed before that snapshot began and is in it. A value taken by a transaction that
// later rolled back leaves a gap that nothing fills, which is just as settled.
qint64 settledChange(const QSqlDatabase &server)
{
    return sql::inTransaction(server, [&] {
        const qint64 counter = sql::firstValue(
                                   server, QStringLiteral(
                                               "SELECT GEN_ID(GEN_CAMBIOS, 0) FROM RDB$DATABASE"))
                                   .toLongLong();
        const QVariant held = sql::firstValue(
            server, QStringLiteral("SELECT MIN(CAST(MON$VARIABLE_VALUE AS BIGINT)) FROM "
                                   "MON$CONTEXT_VARIABLES WHERE MON$VARIABLE_NAME = "
                                   "'CAMBIO_PRIMERO'"));
        return held.isNull() ? counter : std::min(counter, held.toLongLong() - 1);
    });
}

// Keeps ARTICULOS_BUSQUEDA as the searches compare the descriptions (schema.sql).
const QString kSearchTrigger = QStringLiteral("ARTICULOS_BUSQUEDA_AIUD");

void open(Tdm &dm, const DatabaseSettings &settings)
{
    if (!dm.DB.isValid() || !dm.DB.isOpen())
        dm.open(settings);
}

} // namespace

QString LocalCopy::file()
{
    return AppPaths::filePath(QStringLiteral("copia-local.fdb"));
}

DatabaseSettings LocalCopy::settingsOf(const QString &path)
{
    DatabaseSettings s;
    s.database = path;
    return s;
}

// Attachments of the copy's own, named after it so that several copies live in one process.
struct LocalCopy::Connections
{
    explicit Connections(quintptr id)
        : server(QStringLiteral("copia-servidor-%1").arg(id))
        , local(QStringLiteral("copia-local-%1").arg(id))
    {
    }
    Tdm server;
    Tdm local;
};

LocalCopy::LocalCopy(DatabaseSettings server, QString path)
    : m_server(std::move(server))
    , m_path(std::move(path))
    , m_db(std::make_unique<Connections>(quintptr(this)))
{
}

LocalCopy::~LocalCopy() = default;

qint64 LocalCopy::lastChange()
{
    if (!QFileInfo::exists(m_path))
        return 0;
    open(m_db->local, settingsOf(m_path));
    return sql::inTransaction(m_db->local.DB, [&] {
        return sql::firstValue(m_db->local.DB,
                               QStringLiteral("SELECT MAX(ULTIMO_CAMBIO) FROM COPIA_SERVIDOR"))
            .toLongLong();
    });
}

LocalCopy::Result LocalCopy::refresh(const Progress &progress)
{
    try {
        open(m_db->server, m_server);
        return QFileInfo::exists(m_path) ? update() : firstCopy(progress);
    } catch (const DbError &) {
        // A broken attachment is not kept for the next refresh.
        m_db->server.close();
        m_db->local.close();
        throw;
    }
}

qint64 LocalCopy::copyRows(const CopiedTable &table, std::optional<qint64> since, bool upsert,
                           const Progress &progress, qint64 copiedBefore)
{
    const QSqlDatabase &server = m_db->server.DB;
    const QSqlDatabase &local = m_db->local.DB;
    QSqlQuery read(server);
    read.setForwardOnly(true);
    if (!read.prepare(table.selectSql(since.has_value())))
        throw DbError(QStringLiteral("No se pudo leer %1 del servidor.").arg(table.name),
                      read.lastError());
    if (since)
        read.addBindValue(*since);
    sql::exec(read);
    QSqlQuery write = sql::prepare(local, table.writeSql(upsert));
    const bool freeing = upsert && !table.unique.isEmpty();
    QSqlQuery free(local);
    if (freeing)
        free = sql::prepare(local, table.freeSql());
    const int uniqueAt = table.columns.indexOf(table.unique);
    const int keyAt = table.columns.indexOf(table.key);
    const int columns = table.columns.size();
    // Plain inserts go by blocks of rows: one statement's round through the driver and the
    // engine for many rows. The rows left at the end go one by one.
    QSqlQuery block(local);
    bool blockReady = false;
    QVariantList pending;
    qint64 rows = 0;
    while (read.next()) {
        if (m_stop)
            throw DbError(QStringLiteral("Se detuvo la copia local."));
        if (!upsert) {
            for (int c = 0; c < columns; ++c)
                pending << read.value(c);
            if (pending.size() == kBlockRows * columns) {
                if (!blockReady) {
                    block = sql::prepare(local, table.blockSql(kBlockRows));
                    blockReady = true;
                }
                for (int i = 0; i < pending.size(); ++i)
                    block.bindValue(i, pending.at(i));
                sql::exec(block);
                pending.clear();
            }
        } else {
            if (freeing && !read.value(uniqueAt).isNull()) {
                free.bindValue(0, read.value(uniqueAt));
                free.bindValue(1, read.value(keyAt));
                sql::exec(free);
            }
            for (int c = 0; c < columns; ++c)
                write.bindValue(c, read.value(c));
            sql::exec(write);
        }
        if (++rows % kProgressEvery == 0 && progress)
            progress(copiedBefore + rows);
    }
    for (int at = 0; at < pending.size(); at += columns) {
        for (int c = 0; c < columns; ++c)
            write.bindValue(c, pending.at(at + c));
        sql::exec(write);
    }
    if (read.lastError().isValid())
        throw DbError(QStringLiteral("No se pudo leer %1 del servidor.").arg(table.name),
                      read.lastError());
    return rows;
}

// Every row of every copied table into the new file, in one snapshot of the server and one local
// transaction.
void LocalCopy::copyAll(Result &result, const Progress &progress)
{
    const QSqlDatabase &db = m_db->local.DB;
    // The copy counts no changes of its own: its rows are the server's. While the new file fills,
    // the articles' indexes other than the key rest, and their search table is copied as the
    // server keeps it: an index built whole at the end is many times quicker than one kept up row
    // by row, and copying the search text quicker than working it out again for every article.
    // The indexes that only the articles window reads (paging, the order by description) and the
    // change counter's stay at rest: the copy is read by the counter alone.
    QStringList quiet{QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(kSearchTrigger)};
    QStringList awake{QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(kSearchTrigger)};
    for (const CopiedTable &t : copiedTables::all()) {
        if (!t.firstCopyOnly)
            quiet << QStringLiteral("ALTER TRIGGER %1_CAMBIO_BIUD INACTIVE").arg(t.name);
    }
    for (const char *index :
         {"IDX_ARTICULOS_ID_DESC", "IDX_ARTICULOS_DESCRIPCION", "IDX_ARTICULOS_CAMBIO",
          "IDX_ARTICULOS_CODIGO", "IDX_ARTICULOS_BUSQUEDA"})
        quiet << QStringLiteral("ALTER INDEX %1 INACTIVE").arg(QLatin1String(index));
    for (const char *index : {"IDX_ARTICULOS_CODIGO", "IDX_ARTICULOS_BUSQUEDA"})
        awake << QStringLiteral("ALTER INDEX %1 ACTIVE").arg(QLatin1String(index));
    schema::catalogue::ddl(db, quiet);

    result.lastChange = settledChange(m_db->server.DB);
    {
        sql::Transaction snapshot(m_db->server.DB);
        sql::Transaction tx(db);
        for (const CopiedTable &t : copiedTables::all()) {
            // The rows a new database starts with give way to the server's.
            sql::execDirect(db, QStringLiteral("DELETE FROM ") + t.name);
            result.rows += copyRows(t, std::nullopt, false, progress, result.rows);
        }
        sql::run(db, QStringLiteral("INSERT INTO COPIA_SERVIDOR (ULTIMO_CAMBIO) VALUES (:c)"),
                 {{QStringLiteral(":c"), result.lastChange}});
        tx.commit();
    }
    schema::catalogue::ddl(db, awake);
}

LocalCopy::Result LocalCopy::firstCopy(const Progress &progress)
{
    const DatabaseSettings local = settingsOf(m_path + QStringLiteral(".copiando"));
    QFile::remove(local.database); // left by a copy that was stopped
    Tdm::createDatabase(local.database, local.user, local.password);
    Result result;
    result.first = true;
    try {
        m_db->local.open(local);
        copyAll(result, progress);
        m_db->local.close();
    } catch (const DbError &) {
        m_db->local.close();
        QFile::remove(local.database);
        throw;
    }
    if (!QFile::rename(local.database, m_path)) {
        QFile::remove(local.database);
        throw DbError(QStringLiteral("No se pudo dar su nombre a la copia local %1.").arg(m_path));
    }
    if (progress)
        progress(result.rows);
    return result;
}

LocalCopy::Result LocalCopy::update()
{
    open(m_db->local, settingsOf(m_path));
    const QSqlDatabase &server = m_db->server.DB;
    const QSqlDatabase &local = m_db->local.DB;
    Result result;
    const qint64 since = sql::inTransaction(local, [&] {
        return sql::firstValue(local,
                               QStringLiteral("SELECT MAX(ULTIMO_CAMBIO) FROM COPIA_SERVIDOR"))
            .toLongLong();
    });
    result.lastChange = settledChange(server);
    sql::Transaction snapshot(server);
    sql::Transaction tx(local);
    const QVariantMap after{{QStringLiteral(":c"), since}};
    for (const CopiedTable &t : copiedTables::all()) {
        if (t.firstCopyOnly)
            continue;
        if (t.key.isEmpty()) {
            const bool changed =
                sql::firstValue(server,
                                QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 "
                                               "FROM %1 WHERE CAMBIO > :c) OR EXISTS (SELECT 1 "
                                               "FROM BORRADOS WHERE TABLA = '%1' AND CAMBIO > :c)")
                                    .arg(t.name),
                                after)
                    .isValid();
            if (changed) {
                sql::execDirect(local, QStringLiteral("DELETE FROM ") + t.name);
                result.rows += copyRows(t, std::nullopt, false, {}, 0);
            }
            continue;
        }
        QSqlQuery deleted = sql::run(
            server,
            QStringLiteral("SELECT DISTINCT ID FROM BORRADOS WHERE TABLA = :t AND CAMBIO > :c"),
            {{QStringLiteral(":t"), t.name}, {QStringLiteral(":c"), since}});
        QSqlQuery remove = sql::prepare(
            local, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t.name, t.key));
        while (deleted.next()) {
            remove.bindValue(0, deleted.value(0));
            // A row the register's unsent documents still name (a payment method) stays: the
            // statement alone is undone, not the refresh.
            if (remove.exec())
                result.rows += remove.numRowsAffected();
        }
        result.rows += copyRows(t, since, true, {}, 0);
    }
    sql::run(local, QStringLiteral("UPDATE COPIA_SERVIDOR SET ULTIMO_CAMBIO = :c"),
             {{QStringLiteral(":c"), result.lastChange}});
    tx.commit();
    return result;
}

std::optional<Usuario> localCopy::checkLogin(const QString &nombre, const QString &clave,
                                             const QString &path)
{
    if (!QFileInfo::exists(path))
        throw DbError(QStringLiteral("No se puede ingresar sin el servidor: esta caja todavía no "
                                     "tiene su copia local de los usuarios."));
    Tdm dm(QStringLiteral("copia-ingreso-%1").arg(quintptr(&nombre)));
    dm.open(LocalCopy::settingsOf(path));
    return login::check(dm.DB, nombre, clave);
}
