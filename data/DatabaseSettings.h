#pragma once

#include "IniFile.h"

#include <QString>

// Where the database is and how to log in to it: section "Database" of Tarvo.ini.
// A plain path opens the file with the embedded engine; "host:/path" reaches a server.
struct DatabaseSettings
{
    static inline const QString kSection = QStringLiteral("Database");
    // No default here: without it, DATOS.GDB of the data folder (see fromIni).
    static inline const IniKey kDatabase{kSection, QStringLiteral("Database"), QString()};
    static inline const IniKey kUser{kSection, QStringLiteral("User"), QStringLiteral("SYSDBA")};
    static inline const IniKey kPassword{kSection, QStringLiteral("Password"),
                                         QStringLiteral("plumtiger")};

    QString database;
    QString user = kUser.fallback;
    QString password = kPassword.fallback;
    // A missing embedded file is created (first start); otherwise it is an error.
    bool createWhenMissing = false;

    // Without a database named in the file: DATOS.GDB of the data folder, created when missing.
    static DatabaseSettings fromIni(const IniFile &ini);
    bool isEmbedded() const;
};
