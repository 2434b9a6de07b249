#pragma once

#include "ArticleQuery.h"
#include "DatabaseSettings.h"

#include <QObject>
#include <QSqlDatabase>

// The data module: the one owner of the connection DB. Every action of the program is one short
// transaction on it (see Sql.h); nothing keeps a transaction open while the program waits for
// the user. Opening creates a missing embedded database from the shipped schema and checks the
// schema version; errors throw DbError with the database's own message.
class Tdm : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSchemaVersion = 1;

    // connectionName lets two data modules (two registers in a test) live in one process.
    explicit Tdm(QString connectionName = QStringLiteral("tarvo"), QObject *parent = nullptr);
    ~Tdm() override;

    void open(const DatabaseSettings &settings);
    void close();
    bool isOpen() const;

    // Creates an empty embedded database file at path, runs the schema script on it and hashes the
    // initial passwords. Throws DbError. Used by open() and by test fixtures.
    static void createDatabase(const QString &path, const QString &user, const QString &password);
    // The statements of a script, split at its terminator (";", or the one set by SET TERM).
    static QStringList splitScript(const QString &script);

    QSqlDatabase DB;
    // The shared article query of the counter windows.
    ArticleQuery Qart;

private:
    void checkSchemaVersion();
    QString m_connectionName;
};
