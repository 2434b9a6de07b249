// The long run of a register's sender killed while it sends, with its figures on stdout:
//
//   tarvo_journal_kills [KILLS [SALES]]   SALES sales (300) in the journal, the sender killed
//                                         KILLS times (100) while it sends them to the server on
//                                         127.0.0.1 (TARVO_TEST_SERVER_PASSWORD)
//
// The databases are made in a scratch folder and removed at the end. Exits 1 when a sale was
// lost, doubled or left unsent.
#include "JournalKills.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (qEnvironmentVariableIsEmpty("TARVO_TEST_SERVER_PASSWORD")) {
        say(QStringLiteral("Sin TARVO_TEST_SERVER_PASSWORD: no hay servidor al que enviar."));
        return 1;
    }
    const int kills = args.size() > 1 ? args.at(1).toInt() : 100;
    const int sales = args.size() > 2 ? args.at(2).toInt() : 300;
    QTemporaryDir scratch;
    const QString server = scratch.filePath(QStringLiteral("servidor.gdb"));
    const QString local = scratch.filePath(QStringLiteral("copia-local.gdb"));
    stress::createDatabase(server);
    stress::createDatabase(local);
    const QString sender =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tarvo_send_journal"));
    const stress::JournalKillFigures f = stress::journalKillRun(
        sender, QStringLiteral("localhost:") + server, local, sales, kills, 20261214, say);
    say(f.summary());
    if (!f.error.isEmpty())
        say(QStringLiteral("ERROR: %1").arg(f.error));
    return f.clean() ? 0 : 1;
}
