#pragma once

#include "DatabaseSettings.h"
#include "Login.h"

#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

struct CopiedTable;

// A register's local copy of what selling needs, kept from the shop's server: the articles (code,
// description, prices, VAT, category, whether it has a photo, not the photo), categories,
// customers, users with their password hashes, the shop's data and the payment methods, each row
// under the server's own key. The copy is an ordinary embedded Tarvo database (copia-local.fdb in
// the data folder), so the counter's reads and the login work on it unchanged; its documents,
// lines and payments are the register's own and a refresh never touches them.
//
// The first refresh builds the file under another name and gives it its own only when the copy
// is whole, so a half copy is never used. Later ones read what the server's change counter says
// changed since the last (rows and deletions) and write it in one local transaction, with the
// counter reached. All work runs on the calling thread, on attachments of this object's own; a
// failure throws DbError and leaves the copy as the last refresh left it.
class LocalCopy
{
public:
    // What one refresh did: rows written or deleted, and the server's counter the copy holds.
    struct Result
    {
        qint64 rows = 0;
        qint64 lastChange = 0;
        bool first = false;
    };
    // Called every so many rows of the first copy with the rows copied so far.
    using Progress = std::function<void(qint64 rows)>;

    // copia-local.fdb in the data folder.
    static QString file();
    // The settings that open the local copy at path with the embedded engine.
    static DatabaseSettings settingsOf(const QString &path = file());

    // server: how the shop's database is reached; path: the local copy.
    explicit LocalCopy(DatabaseSettings server, QString path = file());
    ~LocalCopy();
    Q_DISABLE_COPY(LocalCopy)

    Result refresh(const Progress &progress = {});
    // Makes a refresh under way stop at its next row (from any thread); it throws DbError.
    void stop() { m_stop = true; }
    // The server's counter the copy holds; 0 without a copy.
    qint64 lastChange();

private:
    struct Connections;
    Result firstCopy(const Progress &progress);
    Result update();
    void copyAll(Result &result, const Progress &progress);
    // Copies a table's rows (those changed after since, or all) into the copy; returns how many.
    qint64 copyRows(const CopiedTable &table, std::optional<qint64> since, bool upsert,
                    const Progress &progress, qint64 copiedBefore);

    DatabaseSettings m_server;
    QString m_path;
    std::unique_ptr<Connections> m_db;
    std::atomic<bool> m_stop{false};
};

namespace localCopy {

// Checks a user against the local copy at path, as login::check does against the server (the
// same hashes, copied at the last refresh). Throws DbError, in Spanish, when there is no copy or
// it cannot be read.
std::optional<Usuario> checkLogin(const QString &nombre, const QString &clave,
                                  const QString &path = LocalCopy::file());

} // namespace localCopy
