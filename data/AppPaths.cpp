#include "AppPaths.h"

#include "PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtDebug>

#include <atomic>

#include <sys/stat.h>

namespace AppPaths {

namespace {

// The folder holds the database, the register's local copy with the users' password hashes, the
// settings and the log: one that other users may enter or read (made by hand, or by an earlier
// release) is closed to them. Its group keeps what it had: a Firebird server running as another
// user may reach the database through it.
void closeToOthers(const QString &dir)
{
    const QByteArray path = QFile::encodeName(dir);
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || (st.st_mode & S_IRWXO) == 0)
        return;
    static std::atomic_bool told = false;
    const bool closed = ::chmod(path.constData(), st.st_mode & 07770) == 0;
    if (told.exchange(true))
        return;
    if (closed)
        qWarning().noquote() << QStringLiteral("La carpeta de datos %1 estaba abierta a otros "
                                               "usuarios; se cerró (chmod o-rwx).")
                                    .arg(dir);
    else
        qWarning().noquote() << QStringLiteral(
                                    "La carpeta de datos %1 está abierta a otros usuarios y no se "
                                    "pudo cerrar; ciérrela con chmod o-rwx.")
                                    .arg(dir);
}

} // namespace

QString dataFolder()
{
    QString dir = qEnvironmentVariable("TARVO_HOME");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    privatefile::makeFolder(dir);
    closeToOthers(dir);
    return QDir(dir).absolutePath();
}

QString filePath(const QString &name)
{
    return QDir(dataFolder()).filePath(name);
}

QString settingsFile()
{
    return filePath(QStringLiteral("Tarvo.ini"));
}

QString logoFile()
{
    return filePath(QStringLiteral("logo.jpg"));
}

} // namespace AppPaths
