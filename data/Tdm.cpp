/*
 * Tdm owns one named Firebird connection. open creates an embedded file when it is missing and
 * allowed, attaches, registers the module under its connection name and then upgrades the schema,
 * with a backup first. A process-wide table from connection name to Tdm lets the static helpers
 * called from Sql.cpp (noteFailure, reopenLost, reopen, isLost) find the owner of any copy of a
 * connection and reconnect it. They emit connectionLost and connectionRestored as m_lost changes.
 * New databases are built under a temporary name and renamed into place only when complete.
 */
#include "Tdm.h"

#include "Backup.h"
#include "DbError.h"
#include "ExecuteBlock.h"
#include "FbStatus.h"
#include "Login.h"
#include "Sql.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Reuses the named connection if it is registered, or else adds a QIBASE one. Either way it is
// given the settings and opened, and a failed open throws DbError with the driver's error.
QSqlDatabase openConnection(const QString &connectionName, const DatabaseSettings &s)
{
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
    db.setDatabaseName(s.database);
    db.setUserName(s.user);
    db.setPassword(s.password);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open())
        throw DbError(QStringLiteral("No se pudo abrir la base de datos %1.").arg(s.database),
                      db.lastError());
    return db;
}

// The data modules by connection name, so a failed action finds who can open its connection again.
QMutex g_ownersLock;
QHash<QString, Tdm *> g_owners;

// Looks the owner up under the lock. A closed module's connection or a temporary one has no owner,
// and then the static helpers do nothing.
Tdm *ownerOf(const QSqlDatabase &db)
{
    QMutexLocker lock(&g_ownersLock);
    return g_owners.value(db.connectionName());
}

// A connection is reachable only when it is open and a one-row select from RDB$DATABASE both
// executes and returns its row.
bool reachable(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return false;
    QSqlQuery probe(db);
    return probe.exec(QStringLiteral("SELECT 1 FROM RDB$DATABASE")) && probe.next();
}

} // namespace

Tdm::Tdm(QString connectionName, QObject *parent)
    : QObject(parent)
    , m_connectionName(std::move(connectionName))
{
}

Tdm::~Tdm()
{
    close();
}

void Tdm::open(const DatabaseSettings &settings)
{
    // Only embedded settings whose file is missing lead to a new database, and only when
    // createWhenMissing allows it.
    if (settings.isEmbedded() && !QFileInfo::exists(settings.database)) {
        if (!settings.createWhenMissing)
            throw DbError(QStringLiteral(
                              "No se encuentra la base de datos %1.\n\nSi la carpeta de datos se "
                              "movió, vuelva a ponerla en su lugar, o corrija la clave Database de "
                              "la sección [Database] de Tarvo.ini.")
                              .arg(settings.database));
        createDatabase(settings.database, settings.user, settings.password);
    }
    // The module is registered only after its connection opened; m_lost is cleared for the new
    // connection.
    DB = openConnection(m_connectionName, settings);
    m_lost = false;
    {
        QMutexLocker lock(&g_ownersLock);
        g_owners.insert(m_connectionName, this);
    }
    bringSchemaUpToDate(settings);
}

void Tdm::close()
{
    {
        QMutexLocker lock(&g_ownersLock);
        g_owners.remove(m_connectionName);
    }
    // close also runs from the destructor. On a module that was never opened, or is closed twice,
    // DB is invalid and only the unregistering happens.
    if (DB.isValid()) {
        sql::forgetKeptStatements(DB);
        DB.close();
        DB = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

// After a failed probe has marked the connection lost, this is false even though the driver may
// still report it open.
bool Tdm::isOpen() const
{
    return DB.isValid() && DB.isOpen() && !m_lost;
}

void Tdm::bringSchemaUpToDate(const DatabaseSettings &settings)
{
    const int version = schema::version(DB);
    // A file newer than this program is refused untouched. An equal version returns before any
    // backup, so only a real upgrade costs one.
    if (version > kSchemaVersion)
        throw DbError(
            QStringLiteral("La base de datos es de una versión más nueva del programa (esquema %1; "
                           "este programa conoce hasta el %2).")
                .arg(version)
                .arg(kSchemaVersion));
    if (version == kSchemaVersion)
        return;
    // The backup comes first. If it fails, backUp throws before any step runs and the file stays
    // as it was.
    backUp(settings);
    sql::forgetKeptStatements(DB);
    schema::upgrade(DB, version);
}

// Collects lines until a trimmed line ends with the current terminator, which is then cut off. For
// example, after SET TERM ^ ; the lines of a procedure that end in END^ become one statement with
// its inner semicolons kept.
QStringList Tdm::splitScript(const QString &script)
{
    // Captures the new terminator; the second token, the old terminator, is ignored.
    static const QRegularExpression setTerm(
        QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s+\\S+\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    for (const QString &line : script.split(u'\n')) {
        const QString trimmed = line.trimmed();
        // Blank and -- comment lines are skipped only between statements; inside a statement they
        // are kept as text.
        if (current.trimmed().isEmpty()
            && (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--"))))
            continue;
        // A SET TERM line is not itself a statement, and it discards any partial text collected
        // before it.
        if (const auto m = setTerm.match(line); m.hasMatch()) {
            terminator = m.captured(1);
            current.clear();
            continue;
        }
        current += line + u'\n';
        // Only a terminator at the end of a line splits. Two statements on one line stay one
        // statement, with only the last terminator removed.
        if (trimmed.endsWith(terminator)) {
            QString stmt = current.trimmed();
            stmt.chop(terminator.size());
            statements.append(stmt.trimmed());
            current.clear();
        }
    }
    // Text left without a terminator at the end of the script is still returned as the last
    // statement.
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

void Tdm::createEmptyDatabase(const QString &path, const QString &user, const QString &password,
                              const QString &charset)
{
    // The character set goes into the statement unquoted, so only upper-case letters, digits and
    // underscores pass; anything else throws before the client library is called.
    static const QRegularExpression charsetName(QStringLiteral("^[A-Z0-9_]+$"));
    if (!charsetName.match(charset).hasMatch())
        throw DbError(QStringLiteral("Juego de caracteres no válido: %1.").arg(charset));
    // The SQL driver cannot run CREATE DATABASE; the client library can. Quotes in the path and
    // the credentials are doubled, so they stay literal text.
    auto quoted = [](QString s) { return u'\'' + s.replace(u'\'', QLatin1String("''")) + u'\''; };
    const QByteArray create = QStringLiteral(
                                  "CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE 8192 "
                                  "DEFAULT CHARACTER SET %4")
                                  .arg(quoted(path), quoted(user), quoted(password), charset)
                                  .toUtf8();
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &handle, &tr, 0, create.constData(), SQL_DIALECT_V6,
                                   nullptr)) {
        QSqlError err(fbStatusText(status), QString(), QSqlError::ConnectionError);
        throw DbError(QStringLiteral("No se pudo crear la base de datos %1.").arg(path), err);
    }
    isc_detach_database(status, &handle);
    // The engine makes the file readable by its group; it will hold the users' password hashes
    // and every sale, so it is its owner's alone before anything is written into it. (A server
    // running as root opens it all the same.)
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        // A file whose permissions cannot be narrowed is deleted rather than left readable by its
        // group.
        QFile::remove(path);
        throw DbError(
            QStringLiteral("No se pudo dejar la base de datos nueva %1 legible solo para su dueño.")
                .arg(path));
    }
}

// Builds the whole database under path plus .nueva and renames it to path only at the end. A start
// killed midway therefore never leaves a half-built file under the real name.
void Tdm::createDatabase(const QString &path, const QString &user, const QString &password)
{
    const QStringList statements = schema::script();
    const QString building = path + QStringLiteral(".nueva");
    QFile::remove(building); // a start killed while building left it
    createEmptyDatabase(building, user, password, QStringLiteral("UTF8"));

    const QString connection = QStringLiteral("tarvo-create-%1").arg(quintptr(&statements));
    {
        DatabaseSettings s;
        s.database = building;
        s.user = user;
        s.password = password;
        QSqlDatabase db = openConnection(connection, s);
        // On any DbError the handle is released, the connection is removed and the half-built file
        // is deleted before rethrowing.
        try {
            for (const QString &stmt : statements)
                sql::execDirect(db, stmt);
            login::hashClearPasswords(db);
            // A script behind the program's steps is brought up to date here, not by the upgrade
            // of an existing file: a new database needs no backup copy.
            if (const int version = schema::version(db); version < schema::kCurrentVersion)
                schema::upgrade(db, version);
        } catch (const DbError &) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
            QFile::remove(building);
            throw;
        }
        db.close();
    }
    // db's scope has ended, so no copy of this connection remains when Qt removes it.
    QSqlDatabase::removeDatabase(connection);
    // A failed rename deletes the built file and throws, leaving path untouched.
    if (!QFile::rename(building, path)) {
        QFile::remove(building);
        throw DbError(
            QStringLiteral("No se pudo dar su nombre a la base de datos nueva %1.").arg(path));
    }
}

QString Tdm::backUp(const DatabaseSettings &settings)
{
    // The backup file goes in the folder of the file that backup::pathOf names. Its name is built
    // from that path, the current time and .fbk, and a failure is rethrown with the original error
    // attached.
    const QString file = backup::pathOf(settings);
    const QString target = QFileInfo(file).dir().filePath(
        backup::fileName(file, QDateTime::currentDateTime(), QStringLiteral(".fbk")));
    try {
        backup::write(settings, target);
    } catch (const DbError &e) {
        throw DbError(
            QStringLiteral(
                "No se pudo hacer la copia de seguridad %1 antes de actualizar la base de "
                "datos %2; la base de datos no se cambió.")
                .arg(target, settings.database),
            e);
    }
    return target;
}

void Tdm::noteFailure(const QSqlDatabase &db)
{
    Tdm *owner = ownerOf(db);
    // The loss is recorded and signalled once, and only when the probe also fails. A plain SQL
    // error on a live connection therefore changes nothing.
    if (owner && !owner->m_lost && !reachable(db)) {
        owner->m_lost = true;
        emit owner->connectionLost(kSinConexion);
    }
}

bool Tdm::reopenLost(const QSqlDatabase &db)
{
    Tdm *owner = ownerOf(db);
    // Returns false, so the caller's own failure stands, when nobody owns the connection or when
    // it is not marked lost and still answers the probe. For example, after a server restart the
    // probe fails and reconnect opens the connection again for one more try.
    if (!owner || (!owner->m_lost && reachable(db)))
        return false;
    return owner->reconnect();
}

void Tdm::reopen(const QSqlDatabase &db)
{
    Tdm *owner = ownerOf(db);
    if (!owner)
        return;
    // Firebird refuses to detach while a transaction is open, so the attachment whose commit
    // failed may outlive the close with that transaction and its locks (a sale's token among
    // them, which the same sale stored again would wait on for ever): the new one ends it.
    QVariant old;
    {
        QSqlQuery q(owner->DB);
        // The old attachment's id has to be read before reconnecting, because afterwards only the
        // new attachment's id can be read.
        if (q.exec(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")) && q.next())
            old = q.value(0);
    }
    // With no new connection, or no known old id, there is nothing to end. Otherwise deleting the
    // old row from MON$ATTACHMENTS asks the server to end that attachment.
    if (!owner->reconnect() || !old.isValid())
        return;
    QSqlQuery end(owner->DB);
    end.prepare(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :a"));
    end.bindValue(QStringLiteral(":a"), old);
    end.exec();
}

bool Tdm::isLost(const QSqlDatabase &db)
{
    const Tdm *owner = ownerOf(db);
    return owner && owner->m_lost;
}

// Signals fire only on a change of state: connectionLost when a working connection fails to
// reopen, and connectionRestored when a lost one comes back.
bool Tdm::reconnect()
{
    // The windows hold copies of DB that share its connection: they all follow it.
    sql::forgetKeptStatements(DB);
    DB.close();
    if (!DB.open()) {
        if (!m_lost) {
            m_lost = true;
            emit connectionLost(kSinConexion);
        }
        return false;
    }
    if (m_lost) {
        m_lost = false;
        emit connectionRestored();
    }
    return true;
}

void Tdm::switchTo(const DatabaseSettings &settings)
{
    // The previous file name is kept so that, if the new database does not open, the old one is
    // opened again and the error names both.
    const QString previous = DB.databaseName();
    sql::forgetKeptStatements(DB);
    DB.close();
    DB.setDatabaseName(settings.database);
    DB.setUserName(settings.user);
    DB.setPassword(settings.password);
    if (!DB.open()) {
        const QSqlError err = DB.lastError();
        DB.setDatabaseName(previous);
        DB.open();
        throw DbError(QStringLiteral("No se pudo abrir la base de datos %1; se sigue usando %2.")
                          .arg(settings.database, previous),
                      err);
    }
    // Only a successful switch clears m_lost and checks the new file's schema, with a backup
    // before any upgrade.
    m_lost = false;
    bringSchemaUpToDate(settings);
}
