#include "DatabaseSettings.h"

#include "AppPaths.h"
#include "IniFile.h"

namespace {
const QString kSection = QStringLiteral("Database");
}

DatabaseSettings DatabaseSettings::fromIni(const IniFile &ini)
{
    DatabaseSettings s;
    s.database = ini.value(kSection, QStringLiteral("Database"), AppPaths::filePath(QStringLiteral("DATOS.GDB")));
    s.user = ini.value(kSection, QStringLiteral("User"), s.user);
    s.password = ini.value(kSection, QStringLiteral("Password"), s.password);
    return s;
}

bool DatabaseSettings::isEmbedded() const
{
    // "host:/path" or "host/port:/path" names a server; a path with no colon is a local file.
    return !database.contains(u':');
}
