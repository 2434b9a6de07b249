#include "DatabaseSettings.h"

#include "AppPaths.h"
#include "IniFile.h"

DatabaseSettings DatabaseSettings::fromIni(const IniFile &ini)
{
    DatabaseSettings s;
    // Only the default file of a first start may be created without a word: a file the settings
    // name, when missing, means a moved folder or a typing error, not a new shop.
    s.createWhenMissing = !ini.contains(kDatabase.section, kDatabase.key);
    s.database = ini.value(kDatabase.section, kDatabase.key,
                           AppPaths::filePath(QStringLiteral("DATOS.GDB")));
    s.user = ini.value(kUser);
    s.password = ini.value(kPassword);
    return s;
}

bool DatabaseSettings::isEmbedded() const
{
    // "host:/path" or "host/port:/path" names a server; a path with no colon is a local file.
    return !database.contains(u':');
}
