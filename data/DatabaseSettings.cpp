#include "DatabaseSettings.h"

#include "AppPaths.h"
#include "IniFile.h"

namespace {
const QString kSection = QStringLiteral("Database");
}

DatabaseSettings DatabaseSettings::fromIni(const IniFile &ini)
{
    DatabaseSettings s;
    const QString key = QStringLiteral("Database");
    // Only the default file of a first start may be created without a word: a file the settings
    // name, when missing, means a moved folder or a typing error, not a new shop.
    s.createWhenMissing = !ini.contains(kSection, key);
    s.database = ini.value(kSection, key, AppPaths::filePath(QStringLiteral("DATOS.GDB")));
    s.user = ini.value(kSection, QStringLiteral("User"), s.user);
    s.password = ini.value(kSection, QStringLiteral("Password"), s.password);
    return s;
}

bool DatabaseSettings::isEmbedded() const
{
    // "host:/path" or "host/port:/path" names a server; a path with no colon is a local file.
    return !database.contains(u':');
}
