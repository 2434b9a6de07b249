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
    // Open, and not found lost since the last action.
    bool isOpen() const;

    // What the cashier reads while the database cannot be reached.
    static inline const QString kSinConexion = QStringLiteral(
        "Sin conexión con la base de datos: se reintenta en la próxima operación; la venta abierta "
        "se conserva.");
    // Opens the connection again (after the server stopped or cut it); the windows' copies of DB
    // follow. Returns false while the database cannot be reached.
    bool reconnect();
    // Closes this database and opens another in its place (a restored copy), bringing its schema
    // up to date; on failure the old one stays in use and DbError is thrown.
    void switchTo(const DatabaseSettings &settings);

    // For the transactions of every action (Sql.h), by the connection's owner: after a failed
    // action, a connection that no longer reaches the database counts as lost (connectionLost);
    // before the next action a lost one is opened again (reopenLost, true when it was).
    // After a commit that failed, reopen ends the transaction the driver no longer holds.
    static void noteFailure(const QSqlDatabase &db);
    static bool reopenLost(const QSqlDatabase &db);
    static void reopen(const QSqlDatabase &db);
    static bool isLost(const QSqlDatabase &db);

    // Creates an embedded database file at path, runs the schema script on it and hashes the
    // initial passwords. The file is built under another name and takes its own only when
    // complete, so an interrupted start leaves no half-made database. Throws DbError. Used by
    // open() and by test fixtures.
    static void createDatabase(const QString &path, const QString &user, const QString &password);
    // An embedded database file with no tables, in the given default character set (a name such
    // as UTF8 or ISO8859_1). Throws DbError.
    static void createEmptyDatabase(const QString &path, const QString &user,
                                    const QString &password, const QString &charset);
    // Writes a backup (gbak format, through the engine's backup service) beside the database,
    // named after it with the date and time, before an upgrade; returns its path. Throws DbError.
    static QString backUp(const DatabaseSettings &settings);
    // The statements of a script, split at its terminator (";", or the one set by SET TERM).
    static QStringList splitScript(const QString &script);

    QSqlDatabase DB;

signals:
    void connectionLost(const QString &line);
    void connectionRestored();

private:
    void bringSchemaUpToDate(const DatabaseSettings &settings);
    QString m_connectionName;
    bool m_lost = false;
};
