#pragma once

#include "DatabaseSettings.h"

#include <QObject>
#include <QString>

#include <memory>

class LocalRefresh;

// The register's local copy as the running program keeps it: refreshed in the background from
// the start for a database on a server (an embedded database has no copy), stopped at quit. No
// widgets: the status line and the switching to the copy connect to its signals.
class LocalCopyLink : public QObject
{
    Q_OBJECT

public:
    explicit LocalCopyLink(QObject *parent = nullptr);
    ~LocalCopyLink() override;
    Q_DISABLE_COPY(LocalCopyLink)

    // Starts the refresh when settings name a database on a server; otherwise does nothing.
    void start(const DatabaseSettings &settings);
    // Stops it, waiting for a refresh under way to stop (a first copy stops at its next row).
    void stop();
    bool running() const { return m_refresh != nullptr; }

    // The local copy's file.
    static QString file();
    // The last refresh's figures, and the rows the first copy has copied so far.
    qint64 lastChange() const { return m_lastChange; }
    qint64 rowsCopied() const { return m_rowsCopied; }

signals:
    // After each refresh that worked: rows written or deleted, the server's counter reached.
    void refreshed(qint64 rows, qint64 lastChange);
    // Rows the first copy has copied so far.
    void progress(qint64 rows);

private:
    std::unique_ptr<LocalRefresh> m_refresh;
    qint64 m_lastChange = 0;
    qint64 m_rowsCopied = 0;
};
