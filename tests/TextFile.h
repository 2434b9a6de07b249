#pragma once

#include <QByteArray>
#include <QString>

namespace fixtures {

// Writes bytes as the whole file at path; the test program stops when it cannot.
void writeText(const QString &path, const QByteArray &bytes);

} // namespace fixtures
