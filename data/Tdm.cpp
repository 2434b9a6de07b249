#include "Tdm.h"

#include "DbError.h"
#include "Login.h"
#include "Sql.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>

#include <ibase.h>

namespace {

QSqlDatabase openConnection(const QString &connectionName, const DatabaseSettings &s)
{
    QSqlDatabase db = QSqlDatabase::contains(connectionName) ? QSqlDatabase::database(connectionName, false)
                                                             : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"),
                                                                                         connectionName);
    db.setDatabaseName(s.database);
    db.setUserName(s.user);
    db.setPassword(s.password);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open())
        throw DbError(QStringLiteral("No se pudo abrir la base de datos %1.").arg(s.database), db.lastError());
    return db;
}

QString statusText(const ISC_STATUS *status)
{
    QString text;
    char buf[512];
    const ISC_STATUS *p = status;
    while (fb_interpret(buf, sizeof buf, &p))
        text += QString::fromLocal8Bit(buf) + u'\n';
    return text.trimmed();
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
    if (settings.isEmbedded() && !QFileInfo::exists(settings.database))
        createDatabase(settings.database, settings.user, settings.password);
    DB = openConnection(m_connectionName, settings);
    Qart.setDatabase(DB);
    checkSchemaVersion();
}

void Tdm::close()
{
    if (DB.isValid()) {
        Qart.setDatabase({});
        DB.close();
        DB = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

bool Tdm::isOpen() const
{
    return DB.isValid() && DB.isOpen();
}

void Tdm::checkSchemaVersion()
{
    int version = 0;
    {
        QSqlQuery q = sql::prepare(DB, QStringLiteral("SELECT MAX(VERSION) FROM VERSION_ESQUEMA"));
        sql::exec(q);
        if (q.next())
            version = q.value(0).toInt();
    }
    // Upgrades of older files go here, one numbered step at a time, when the schema changes.
    if (version > kSchemaVersion)
        throw DbError(QStringLiteral("La base de datos es de una versión más nueva del programa (esquema %1; "
                                     "este programa conoce hasta el %2).")
                          .arg(version)
                          .arg(kSchemaVersion));
    if (version < kSchemaVersion)
        throw DbError(QStringLiteral("La base de datos tiene un esquema desconocido (versión %1).").arg(version));
}

QStringList Tdm::splitScript(const QString &script)
{
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s+\\S+\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    for (const QString &line : script.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (current.trimmed().isEmpty() && (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--"))))
            continue;
        if (const auto m = setTerm.match(line); m.hasMatch()) {
            terminator = m.captured(1);
            current.clear();
            continue;
        }
        current += line + u'\n';
        if (trimmed.endsWith(terminator)) {
            QString stmt = current.trimmed();
            stmt.chop(terminator.size());
            statements.append(stmt.trimmed());
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

void Tdm::createDatabase(const QString &path, const QString &user, const QString &password)
{
    QFile scriptFile(QStringLiteral(":/tarvo/schema.sql"));
    if (!scriptFile.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Falta el esquema de la base de datos en el programa."));
    const QStringList statements = splitScript(QString::fromUtf8(scriptFile.readAll()));

    // The SQL driver cannot run CREATE DATABASE; the client library can. Quotes in the path and
    // the credentials are doubled, so they stay literal text.
    auto quoted = [](QString s) { return u'\'' + s.replace(u'\'', QLatin1String("''")) + u'\''; };
    const QByteArray create = QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE 8192 "
                                             "DEFAULT CHARACTER SET UTF8")
                                  .arg(quoted(path), quoted(user), quoted(password))
                                  .toUtf8();
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &handle, &tr, 0, create.constData(), SQL_DIALECT_V6, nullptr)) {
        QSqlError err(statusText(status), QString(), QSqlError::ConnectionError);
        throw DbError(QStringLiteral("No se pudo crear la base de datos %1.").arg(path), err);
    }
    isc_detach_database(status, &handle);

    const QString connection = QStringLiteral("tarvo-create-%1").arg(quintptr(&handle));
    {
        DatabaseSettings s;
        s.database = path;
        s.user = user;
        s.password = password;
        QSqlDatabase db = openConnection(connection, s);
        try {
            for (const QString &stmt : statements)
                sql::execDirect(db, stmt);
            login::hashClearPasswords(db);
        } catch (const DbError &) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
            QFile::remove(path);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}
