/*
 * Switches a Firebird database file's forced writes by running gfix -write sync or async, and
 * throws DbError when gfix exits non-zero.
 */
#include "ForcedWrites.h"

#include "DbError.h"

#include <QProcess>

void setForcedWrites(const QString &file, bool on)
{
    const QString mode = on ? QStringLiteral("sync") : QStringLiteral("async");
    if (QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-write"), mode, file}) != 0)
        throw DbError(QStringLiteral("gfix no pudo cambiar la escritura forzada de %1.").arg(file));
}
