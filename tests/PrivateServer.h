#pragma once

#include "DatabaseSettings.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

// A Firebird server of the test's own on another port, with its own configuration, lock folder
// and a copy of the system's user database (so the server password is the same). Stopping it
// kills it, as a crash or a pulled cable would. Its wire is not encrypted, so CommitCutter can
// see the requests go by.
class PrivateServer
{
public:
    static constexpr int kPort = 3057;

    PrivateServer();
    ~PrivateServer();
    // False when no server could be started here (not root, no server installed, port taken).
    bool start();
    // start() for a test case: empty when the server runs, else why the case cannot run here.
    QString startForTest();
    void stop();
    QString log();
    // The connection string of a database file on this server, through the given port.
    static QString remote(const QString &file, int port = kPort);
    static bool portOpen(int port);
    // A fresh database file of the tests' schema on this server, reached through the port.
    static DatabaseSettings freshDatabase(int port = kPort);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// A TCP proxy, in a thread of its own, between the client library and a PrivateServer. Armed, it
// passes the next commit request on whole, drops what the server answers and, once the server
// has had time to commit, cuts the client's connection: the sale is stored, and the client never
// hears it was.
class CommitCutter
{
public:
    static constexpr int kPort = 3058;

    CommitCutter();
    ~CommitCutter();
    void arm() { m_armed = true; }
    bool hasCut() const { return m_cut; }

private:
    void run(int listening);

    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_cut{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
