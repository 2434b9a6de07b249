/*
 * Replaces Qt's message handler with one that appends each message to the log file, with its time
 * and a Spanish level name, and rotates the file past kMaxBytes. The handler it replaced gets only
 * messages the file could not take, and fatal ones. install() fixes the path, so it must run
 * before anything is logged.
 */
#include "ProgramLog.h"

#include "AppPaths.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>

namespace programlog {

namespace {

QtMessageHandler previous = nullptr;
QMutex mutex;
QString logPath; // found once: finding it again inside the handler could itself log

const char *levelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "depuración";
    case QtInfoMsg:
        return "información";
    case QtWarningMsg:
        return "aviso";
    case QtCriticalMsg:
        return "error";
    case QtFatalMsg:
        return "error fatal";
    }
    return "";
}

void write(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        // Serialises writers from any thread, so a rotation and an append never interleave.
        const QMutexLocker lock(&mutex);
        const QString &file = logPath;
        // The size is checked before each write, so the file may pass kMaxBytes by one message
        // before it moves aside; removing the old ".1" first lets the rename take its place.
        if (QFile::exists(file) && QFile(file).size() > kMaxBytes) {
            QFile::remove(file + QStringLiteral(".1"));
            QFile::rename(file, file + QStringLiteral(".1"));
        }
        QFile log(file);
        if (log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            log.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            log.write(QStringLiteral("%1 %2: %3\n")
                          .arg(QDateTime::currentDateTime().toString(Qt::ISODate),
                               QString::fromUtf8(levelOf(type)), message)
                          .toUtf8());
            if (type != QtFatalMsg)
                return;
        }
    }
    // Only what the log could not take, or a fatal message, still goes to the standard error.
    if (previous)
        previous(type, context, message);
}

} // namespace

void install()
{
    logPath = path();
    previous = qInstallMessageHandler(write);
}

QString path()
{
    return AppPaths::filePath(QStringLiteral("tarvo.log"));
}

} // namespace programlog
