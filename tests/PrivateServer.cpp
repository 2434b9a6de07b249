/*
 * Runs a second Firebird server from a temporary root folder of its own, and puts a relay in front
 * of it that can lose the answer to one commit. PrivateServer links the installed server's files
 * into that folder, writes its configuration, and starts and kills it on port 3057. start() and
 * stop() learn its state by whether a connection to that port succeeds. CommitCutter listens on
 * 3058 and, from a thread of its own, relays each connection to 3057. Tests reach a database
 * through either port with freshDatabase().
 */
#include "PrivateServer.h"

#include "TestDatabase.h"

#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    // Both the address and the port are put in network byte order.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// send may take only part of the data, so this loops. MSG_NOSIGNAL makes a closed peer an error
// return instead of a SIGPIPE that would end the test program.
bool sendAll(int fd, const char *data, ssize_t n)
{
    while (n > 0) {
        const ssize_t sent = ::send(fd, data, size_t(n), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        n -= sent;
    }
    return true;
}

// A request that ends with op_commit (30) and its transaction's handle.
bool endsWithCommit(const char *data, ssize_t n)
{
    // The opcode is a big-endian 4-byte word followed by the 4-byte handle, so it sits in bytes
    // n-8 to n-5. Only the chunk that one recv returned is checked.
    return n >= 8 && data[n - 8] == 0 && data[n - 7] == 0 && data[n - 6] == 0 && data[n - 5] == 30;
}

} // namespace

bool PrivateServer::portOpen(int port)
{
    // True when anything accepts a connection on the loopback port, whether this server or another
    // program.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    const bool open = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address)
                      == 0;
    ::close(fd);
    return open;
}

PrivateServer::PrivateServer()
{
    const QString root = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
    const QString security = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");
    // Without an installed server or its user database, the program stays unset, which start()
    // reads as no server here.
    if (!QFile::exists(QStringLiteral("/usr/sbin/firebird")) || !QFile::exists(security))
        return;
    // The folder becomes the server's root through the FIREBIRD variable set below, so the files
    // the server loads are linked into it.
    QDir dir(m_dir.path());
    for (const char *name :
         {"UDF", "fbtrace.conf", "firebird.msg", "intl", "lib", "plugins", "plugins.conf"})
        QFile::link(root + u'/' + QLatin1String(name), dir.filePath(QLatin1String(name)));
    QFile::copy(security, dir.filePath("security3.fdb"));
    dir.mkdir("lock");
    fixtures::writeText(
        dir.filePath("firebird.conf"),
        QString("RemoteServicePort = %1\nRemoteBindAddress = localhost\nSecurityDatabase = %2\n"
                "UdfAccess = None\nWireCrypt = Disabled\n")
            .arg(kPort)
            .arg(dir.filePath("security3.fdb"))
            .toUtf8());
    fixtures::writeText(dir.filePath("databases.conf"), {});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FIREBIRD", m_dir.path());
    env.insert("FIREBIRD_LOCK", dir.filePath("lock"));
    m_process.setProcessEnvironment(env);
    m_process.setProgram(QStringLiteral("/usr/sbin/firebird"));
    // With merged channels, log() returns standard output and standard error together.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

PrivateServer::~PrivateServer()
{
    stop();
}

bool PrivateServer::start()
{
    // An open port means another server already answers there, and it would be mistaken for this
    // one.
    if (m_process.program().isEmpty() || portOpen(kPort))
        return false;
    m_process.start();
    // Up to 50 tries, 100 ms apart, about 5 s in all.
    for (int i = 0; i < 50 && !portOpen(kPort); ++i)
        QTest::qWait(100);
    return portOpen(kPort);
}

void PrivateServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The code then waits for the port to close too, so that a following start() does not find it
    // taken.
    m_process.kill();
    m_process.waitForFinished(5000);
    for (int i = 0; i < 50 && portOpen(kPort); ++i)
        QTest::qWait(100);
}

QString PrivateServer::log()
{
    return QString::fromLocal8Bit(m_process.readAll());
}

QString PrivateServer::remote(const QString &file, int port)
{
    // remote("/tmp/t.fdb") gives "localhost/3057:/tmp/t.fdb".
    return QString("localhost/%1:%2").arg(port).arg(file);
}

CommitCutter::CommitCutter()
{
    const int listening = ::socket(AF_INET, SOCK_STREAM, 0);
    // SO_REUSEADDR lets a new cutter bind the port right after an earlier one closed it. If bind
    // or listen fails, no thread starts and hasCut() stays false.
    const int yes = 1;
    ::setsockopt(listening, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const sockaddr_in address = loopback(kPort);
    if (::bind(listening, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(listening, 8) != 0) {
        ::close(listening);
        return;
    }
    m_thread = std::thread([this, listening] { run(listening); });
}

CommitCutter::~CommitCutter()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void CommitCutter::run(int listening)
{
    using Clock = std::chrono::steady_clock;
    struct Pair
    {
        int client;
        int server;
        bool dropping = false;
        Clock::time_point cutAt{};
    };
    std::vector<Pair> pairs;
    char buffer[65536];
    const auto end = [](const Pair &p) {
        ::close(p.client);
        ::close(p.server);
    };
    while (!m_stop) {
        // Slot 0 is the listening socket, then the client and server of pair i at 1+2i and 2+2i.
        // Connections accepted in this pass join kept after the loop, so they are polled from the
        // next pass.
        std::vector<pollfd> fds{{listening, POLLIN, 0}};
        for (const Pair &p : pairs) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        ::poll(fds.data(), nfds_t(fds.size()), 50);
        std::vector<Pair> kept;
        for (size_t i = 0; i < pairs.size(); ++i) {
            Pair p = pairs[i];
            bool open = true;
            if (fds[1 + 2 * i].revents) {
                const ssize_t n = ::recv(p.client, buffer, sizeof buffer, 0);
                open = n > 0 && sendAll(p.server, buffer, n);
                // exchange(false) disarms at the first commit seen on any connection, so one arm()
                // cuts one commit. The cut comes 500 ms later, giving the server time to commit.
                if (open && !p.dropping && endsWithCommit(buffer, n) && m_armed.exchange(false)) {
                    p.dropping = true;
                    p.cutAt = Clock::now() + std::chrono::milliseconds(500);
                }
            }
            // revents also reports hang-ups and errors. Then recv returns 0 or -1, and the pair is
            // closed.
            if (open && fds[2 + 2 * i].revents) {
                const ssize_t n = ::recv(p.server, buffer, sizeof buffer, 0);
                // While dropping, the server's answers are read and thrown away.
                open = n > 0 && (p.dropping || sendAll(p.client, buffer, n));
            }
            if (open && p.dropping && Clock::now() >= p.cutAt) {
                open = false;
                m_cut = true;
            }
            if (open)
                kept.push_back(p);
            else
                end(p);
        }
        if (fds[0].revents & POLLIN) {
            const int client = ::accept(listening, nullptr, nullptr);
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in address = loopback(PrivateServer::kPort);
            // When the connection to the server fails, the client is closed at once.
            if (::connect(server, reinterpret_cast<const sockaddr *>(&address), sizeof address)
                == 0) {
                kept.push_back({client, server});
            } else {
                ::close(client);
                ::close(server);
            }
        }
        pairs = std::move(kept);
    }
    for (const Pair &p : pairs)
        end(p);
    ::close(listening);
}

QString PrivateServer::startForTest()
{
    if (TestDatabase::serverPassword().isEmpty())
        return QStringLiteral(
            "TARVO_TEST_SERVER_PASSWORD not set: the server's password is not known");
    if (!start())
        return QStringLiteral(
            "cannot start a Firebird server of the test's own here (needs root and "
            "/usr/sbin/firebird)");
    return {};
}

DatabaseSettings PrivateServer::freshDatabase(int port)
{
    DatabaseSettings settings;
    // Given CommitCutter::kPort, the database is reached through the relay.
    settings.database = remote(TestDatabase::freshFile(), port);
    settings.password = TestDatabase::serverPassword();
    return settings;
}
