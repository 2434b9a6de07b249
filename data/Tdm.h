#pragma once

#include "DatabaseSettings.h"
#include "SchemaUpgrade.h"

#include <QObject>
#include <QSqlDatabase>

// The data module: the one owner of the connection DB. Every action of the program is one short
// transaction on it (see Sql.h); nothing keeps a transaction open while the program waits for
// the user. Opening creates a missing embedded database from the shipped schema when the settings
// allow it, and brings an older database to the current layout after a backup copy of it;
// errors throw DbError with the database's own message.
class Tdm : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSchemaVersion = schema::kCurrentVersion;

    // connectionName lets two data modules (two registers in a test) live in one process.
    explicit Tdm(QString connectionName = QStringLiteral("tarvo"), QObject *parent = nullptr);
    ~Tdm() override;

    void open(const DatabaseSettings &settings);
    void close();
    bool isOpen() const;

    // Creates an embedded database file at path, runs the schema script on it and hashes the
    // initial passwords. The file is built under another name and takes its own only when
    // complete, so an interrupted start leaves no half-made database. Throws DbError. Used by
    // open() and by test fixtures.
    static void createDatabase(const QString &path, const QString &user, const QString &password);
    // An embedded database file with no tables, in the given default character set (a name such
    // as UTF8 or ISO8859_1). Throws DbError.
    static void createEmptyDatabase(const QString &path, const QString &user, const QString &password,
                                    const QString &charset);
    // Writes a backup (gbak format, through the server's backup service) beside the database,
    // named after it with the date and time; returns its path. Throws DbError.
    static QString backUp(const DatabaseSettings &settings);
    // The statements of a script, split at its terminator (";", or the one set by SET TERM).
    static QStringList splitScript(const QString &script);

    QSqlDatabase DB;

private:
    void bringSchemaUpToDate(const DatabaseSettings &settings);
    QString m_connectionName;
};
