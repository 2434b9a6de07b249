/*
 * Writes bytes as a file's whole content; a failed open or short write ends the program.
 */
#include "TextFile.h"

#include <QFile>

namespace fixtures {

void writeText(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace fixtures
