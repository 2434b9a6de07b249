/*
 * Reads the kernel's status file of this process and turns one field's value into megabytes.
 */
#include "ProcessMemory.h"

#include <QFile>

namespace bench {

namespace {

double statusMb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong() / 1024.0;
    }
    return 0;
}

} // namespace

double residentMb()
{
    return statusMb("VmRSS:");
}

double peakResidentMb()
{
    return statusMb("VmHWM:");
}

} // namespace bench
