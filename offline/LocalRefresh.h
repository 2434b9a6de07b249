#pragma once

#include "DatabaseSettings.h"
#include "LocalCopy.h"

#include <QObject>
#include <QThread>

#include <memory>

class QTimer;

// Keeps a register's local copy up to date in the background: a thread of its own refreshes the
// copy at once (the first copy when there is none) and then every interval, so that a price
// changed at one register reaches the others' copies within seconds. A refresh that fails (the
// server away) leaves the copy as it was and waits for the next. The signals come from that
// thread; connections to objects of the windows' thread are queued.
class LocalRefresh : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 3000;

    LocalRefresh(DatabaseSettings server, QString path = LocalCopy::file(),
                 int intervalMs = kIntervalMs);
    // Stops a copy under way at its next row and joins the thread.
    ~LocalRefresh() override;
    Q_DISABLE_COPY(LocalRefresh)

    // A refresh now, besides those of the interval.
    void refreshNow();

signals:
    // After each refresh that worked: rows written or deleted, the server's counter reached.
    void refreshed(qint64 rows, qint64 lastChange);
    // Rows copied so far by the first copy.
    void progress(qint64 rows);
    // A refresh that failed, with the Spanish sentence of why.
    void failed(const QString &message);

private:
    void runOnce();

    std::unique_ptr<LocalCopy> m_copy;
    QThread m_thread;
    QObject *m_worker = nullptr;
    QTimer *m_timer = nullptr;
    int m_intervalMs;
    bool m_failing = false;
};
