#include "Tdm.h"

#include "DbError.h"
#include "Login.h"
#include "Sql.h"

#include <QDateTime>
#include <QDir>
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
    if (settings.isEmbedded() && !QFileInfo::exists(settings.database)) {
        if (!settings.createWhenMissing)
            throw DbError(QStringLiteral("No se encuentra la base de datos %1.\n\nSi la carpeta de datos se "
                                         "movió, vuelva a ponerla en su lugar, o corrija la clave Database de "
                                         "la sección [Database] de Tarvo.ini.")
                              .arg(settings.database));
        createDatabase(settings.database, settings.user, settings.password);
    }
    DB = openConnection(m_connectionName, settings);
    bringSchemaUpToDate(settings);
}

void Tdm::close()
{
    if (DB.isValid()) {
        DB.close();
        DB = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

bool Tdm::isOpen() const
{
    return DB.isValid() && DB.isOpen();
}

void Tdm::bringSchemaUpToDate(const DatabaseSettings &settings)
{
    const int version = schema::version(DB);
    if (version > kSchemaVersion)
        throw DbError(QStringLiteral("La base de datos es de una versión más nueva del programa (esquema %1; "
                                     "este programa conoce hasta el %2).")
                          .arg(version)
                          .arg(kSchemaVersion));
    if (version == kSchemaVersion)
        return;
    backUp(settings);
    schema::upgrade(DB, version);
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

void Tdm::createEmptyDatabase(const QString &path, const QString &user, const QString &password,
                              const QString &charset)
{
    static const QRegularExpression charsetName(QStringLiteral("^[A-Z0-9_]+$"));
    if (!charsetName.match(charset).hasMatch())
        throw DbError(QStringLiteral("Juego de caracteres no válido: %1.").arg(charset));
    // The SQL driver cannot run CREATE DATABASE; the client library can. Quotes in the path and
    // the credentials are doubled, so they stay literal text.
    auto quoted = [](QString s) { return u'\'' + s.replace(u'\'', QLatin1String("''")) + u'\''; };
    const QByteArray create = QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE 8192 "
                                             "DEFAULT CHARACTER SET %4")
                                  .arg(quoted(path), quoted(user), quoted(password), charset)
                                  .toUtf8();
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &handle, &tr, 0, create.constData(), SQL_DIALECT_V6, nullptr)) {
        QSqlError err(statusText(status), QString(), QSqlError::ConnectionError);
        throw DbError(QStringLiteral("No se pudo crear la base de datos %1.").arg(path), err);
    }
    isc_detach_database(status, &handle);
}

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
        try {
            for (const QString &stmt : statements)
                sql::execDirect(db, stmt);
            login::hashClearPasswords(db);
        } catch (const DbError &) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
            QFile::remove(building);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!QFile::rename(building, path)) {
        QFile::remove(building);
        throw DbError(QStringLiteral("No se pudo dar su nombre a la base de datos nueva %1.").arg(path));
    }
}

QString Tdm::backUp(const DatabaseSettings &settings)
{
    // A server's file is named "host:/path"; the backup goes beside it on that server.
    const qsizetype colon = settings.isEmbedded() ? -1 : settings.database.indexOf(u':');
    const QString host = settings.database.left(colon + 1);
    const QString file = settings.database.mid(colon + 1);
    const QFileInfo info(file);
    const QString target = info.dir().filePath(QStringLiteral("%1-%2.fbk")
                                                   .arg(info.completeBaseName(),
                                                        QDateTime::currentDateTime().toString(
                                                            QStringLiteral("yyyyMMdd-HHmmss"))));
    auto fail = [&](const QString &reason) {
        return DbError(QStringLiteral("No se pudo hacer la copia de seguridad %1 antes de actualizar la base de "
                                      "datos %2; la base de datos no se cambió.")
                           .arg(target, settings.database),
                       QSqlError(reason, QString(), QSqlError::ConnectionError));
    };

    auto addText = [](QByteArray &buf, char tag, const QByteArray &value, int lengthBytes) {
        buf += tag;
        buf += char(value.size() & 0xff);
        if (lengthBytes == 2)
            buf += char((value.size() >> 8) & 0xff);
        buf += value;
    };
    QByteArray spb;
    spb += char(isc_spb_version);
    spb += char(isc_spb_current_version);
    addText(spb, isc_spb_user_name, settings.user.toUtf8(), 1);
    addText(spb, isc_spb_password, settings.password.toUtf8(), 1);
    const QByteArray service = (host + QStringLiteral("service_mgr")).toUtf8();

    ISC_STATUS_ARRAY status;
    isc_svc_handle svc = 0;
    if (isc_service_attach(status, 0, service.constData(), &svc, ushort(spb.size()), spb.constData()))
        throw fail(statusText(status));
    QByteArray request;
    request += char(isc_action_svc_backup);
    addText(request, isc_spb_dbname, QFile::encodeName(file), 2);
    addText(request, isc_spb_bkp_file, QFile::encodeName(target), 2);
    request += char(isc_spb_verbose);
    QString error;
    if (isc_service_start(status, &svc, nullptr, ushort(request.size()), request.constData())) {
        error = statusText(status);
    } else {
        // Read the service's report until it ends; a failure comes back in the status.
        const char items[] = {isc_info_svc_line};
        char buf[4096];
        for (;;) {
            if (isc_service_query(status, &svc, nullptr, 0, nullptr, sizeof items, items, sizeof buf, buf)) {
                error = statusText(status);
                break;
            }
            if (buf[0] != isc_info_svc_line || isc_vax_integer(buf + 1, 2) == 0)
                break;
        }
    }
    ISC_STATUS_ARRAY detachStatus;
    isc_service_detach(detachStatus, &svc);
    if (!error.isEmpty())
        throw fail(error);
    if (settings.isEmbedded() && QFileInfo(target).size() == 0)
        throw fail(QStringLiteral("la copia quedó vacía"));
    return target;
}
