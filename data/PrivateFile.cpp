#include "PrivateFile.h"

#include <QDir>
#include <QSaveFile>

namespace privatefile {

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    // Unbuffered: a buffered QSaveFile does not report a failed final flush of a small file, and
    // commit() would then put a cut file in place of the old one.
    QSaveFile f(path);
    const bool ok = f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
                    && f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                    && f.write(bytes) == bytes.size() && f.commit();
    if (!ok) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
    }
    return ok;
}

bool makeFolder(const QString &path)
{
    if (QDir(path).exists())
        return true;
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ExeOwner);
}

} // namespace privatefile
