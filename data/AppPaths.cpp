#include "AppPaths.h"

#include "PrivateFile.h"

#include <QDir>
#include <QStandardPaths>

namespace AppPaths {

QString dataFolder()
{
    QString dir = qEnvironmentVariable("TARVO_HOME");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    privatefile::makeFolder(dir);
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
