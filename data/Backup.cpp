#include "Backup.h"

#include "AppPaths.h"
#include "DbError.h"
#include "FbStatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>

namespace backup {

namespace {

void addText(QByteArray &buf, char tag, const QByteArray &value, int lengthBytes)
{
    buf += tag;
    buf += char(value.size() & 0xff);
    if (lengthBytes == 2)
        buf += char((value.size() >> 8) & 0xff);
    buf += value;
}

void addInt(QByteArray &buf, char tag, quint32 value)
{
    buf += tag;
    for (int i = 0; i < 4; ++i)
        buf += char((value >> (8 * i)) & 0xff);
}

QString hostOf(const DatabaseSettings &settings)
{
    const qsizetype colon = settings.isEmbedded() ? -1 : settings.database.indexOf(u':');
    return settings.database.left(colon + 1);
}

// Attaches to the service manager of the database's engine, starts the request and reads the
// service's report line by line until it ends. Returns the error text, empty on success.
QString runService(const DatabaseSettings &settings, const QByteArray &request,
                   const Progress &progress)
{
    QByteArray spb;
    spb += char(isc_spb_version);
    spb += char(isc_spb_current_version);
    addText(spb, isc_spb_user_name, settings.user.toUtf8(), 1);
    addText(spb, isc_spb_password, settings.password.toUtf8(), 1);
    const QByteArray service = (hostOf(settings) + QStringLiteral("service_mgr")).toUtf8();

    ISC_STATUS_ARRAY status;
    isc_svc_handle svc = 0;
    if (isc_service_attach(status, 0, service.constData(), &svc, ushort(spb.size()),
                           spb.constData()))
        return fbStatusText(status);
    QString error;
    if (isc_service_start(status, &svc, nullptr, ushort(request.size()), request.constData())) {
        error = fbStatusText(status);
    } else {
        // A failure of the service comes back in the status of a query.
        const char items[] = {isc_info_svc_line};
        char buf[4096];
        for (;;) {
            if (isc_service_query(status, &svc, nullptr, 0, nullptr, sizeof items, items,
                                  sizeof buf, buf)) {
                error = fbStatusText(status);
                break;
            }
            if (buf[0] != isc_info_svc_line)
                break;
            const int length = int(isc_vax_integer(buf + 1, 2));
            if (length == 0)
                break;
            if (progress)
                progress(QString::fromUtf8(buf + 3, qMin(length, int(sizeof buf) - 3)));
        }
    }
    ISC_STATUS_ARRAY detachStatus;
    isc_service_detach(detachStatus, &svc);
    return error;
}

// A copy holds what the database holds, the users' password hashes among it: the embedded engine
// writes it beside the database readable by the group, so it is made its owner's alone. (A file
// written by a server is the server's user's, and its mode the server's business.)
QString keepPrivate(const DatabaseSettings &settings, const QString &path)
{
    if (!settings.isEmbedded()
        || QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return {};
    return QStringLiteral("no se pudo dejar %1 legible solo para su dueño").arg(path);
}

} // namespace

bool finishesTable(const QString &line)
{
    return line.contains(QLatin1String("data for table"));
}

QString pathOf(const DatabaseSettings &settings)
{
    return settings.database.mid(hostOf(settings).size());
}

QString onSameEngine(const DatabaseSettings &settings, const QString &path)
{
    return hostOf(settings) + path;
}

void write(const DatabaseSettings &settings, const QString &target, const Progress &progress)
{
    QByteArray request;
    request += char(isc_action_svc_backup);
    addText(request, isc_spb_dbname, QFile::encodeName(pathOf(settings)), 2);
    addText(request, isc_spb_bkp_file, QFile::encodeName(target), 2);
    request += char(isc_spb_verbose);
    QString error = runService(settings, request, progress);
    if (error.isEmpty() && settings.isEmbedded() && QFileInfo(target).size() == 0)
        error = QStringLiteral("la copia quedó vacía");
    if (error.isEmpty())
        error = keepPrivate(settings, target);
    if (!error.isEmpty()) {
        if (settings.isEmbedded())
            QFile::remove(target); // a cut copy must not pass for a good one
        throw DbError(
            QStringLiteral("No se pudo hacer la copia de seguridad %1 de la base de datos %2.")
                .arg(target, settings.database),
            QSqlError(error, QString(), QSqlError::ConnectionError));
    }
}

void restore(const DatabaseSettings &settings, const QString &source, const QString &target,
             const Progress &progress)
{
    QByteArray request;
    request += char(isc_action_svc_restore);
    addText(request, isc_spb_bkp_file, QFile::encodeName(source), 2);
    addText(request, isc_spb_dbname, QFile::encodeName(target), 2);
    addInt(request, isc_spb_options, isc_spb_res_create);
    request += char(isc_spb_verbose);
    QString error = runService(settings, request, progress);
    if (error.isEmpty())
        error = keepPrivate(settings, target);
    if (!error.isEmpty())
        throw DbError(QStringLiteral("No se pudo restaurar la copia %1 en %2.").arg(source, target),
                      QSqlError(error, QString(), QSqlError::ConnectionError));
}

QString fileName(const QString &database, const QDateTime &when, const QString &suffix)
{
    return QStringLiteral("%1-%2%3").arg(QFileInfo(database).completeBaseName(),
                                         when.toString(QStringLiteral("yyyyMMdd-HHmmss")), suffix);
}

QString folder()
{
    const QString path = AppPaths::filePath(QStringLiteral("Copias"));
    QDir().mkpath(path);
    return path;
}

QStringList prune(const QString &folder, int keep)
{
    // Only files named as fileName() names them; the date and time in the name sort them.
    static const QRegularExpression copy(QStringLiteral("-(\\d{8}-\\d{6})\\.fbk$"));
    QList<std::pair<QString, QString>> copies; // (date and time, name)
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        if (const auto m = copy.match(name); m.hasMatch())
            copies.append({m.captured(1), name});
    }
    std::sort(copies.begin(), copies.end(), std::greater<>());
    QStringList removed;
    for (qsizetype i = keep; i < copies.size(); ++i) {
        const QString path = QDir(folder).filePath(copies.at(i).second);
        if (QFile::remove(path))
            removed << path;
    }
    return removed;
}

} // namespace backup
