#pragma once

#include <QString>

class IniFile;

// Where the database is and how to log in to it: section "Database" of Tarvo.ini.
// A plain path opens the file with the embedded engine; "host:/path" reaches a server.
struct DatabaseSettings
{
    QString database;
    QString user = QStringLiteral("SYSDBA");
    QString password = QStringLiteral("plumtiger");
    // A missing embedded file is created (first start); otherwise it is an error.
    bool createWhenMissing = false;

    // Without a database named in the file: DATOS.GDB of the data folder, created when missing.
    static DatabaseSettings fromIni(const IniFile &ini);
    bool isEmbedded() const;
};
