// The long stress runs, with their figures on stdout:
//
//   tarvo_stress kills [KILLS [MODE]] a register killed KILLS times (200) while it stores,
//                                     embedded and, with TARVO_TEST_SERVER_PASSWORD, on the
//                                     server; MODE "embedded" or "server" runs only that one
//   tarvo_stress registers [SALES]    2 and 4 registers storing SALES sales each (1000) at once
//                                     through the server on 127.0.0.1
//   tarvo_stress journal [KILLS [SALES]]
//                                     a register's journal of SALES sales (300) sent to the
//                                     server on 127.0.0.1 by a sender killed KILLS times (100)
//   tarvo_stress create FILE          a database of the stress articles, to run tarvo_sale_loop
//                                     on by hand
//
// The databases are made in a scratch folder and removed at the end.
#include "DbError.h"
#include "ForcedWrites.h"
#include "JournalKills.h"
#include "StressRuns.h"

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

QString program(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

QString loopProgram()
{
    return program(QStringLiteral("tarvo_sale_loop"));
}

bool haveServer()
{
    if (qEnvironmentVariableIsEmpty("TARVO_TEST_SERVER_PASSWORD")) {
        say(QStringLiteral("Sin TARVO_TEST_SERVER_PASSWORD: no se prueba el servidor."));
        return false;
    }
    return true;
}

int kills(const QTemporaryDir &scratch, int count, const QString &mode)
{
    QStringList databases;
    if (mode != QLatin1String("server"))
        databases << scratch.filePath(QStringLiteral("embebida.gdb"));
    if (mode != QLatin1String("embedded") && haveServer())
        databases << QStringLiteral("localhost:")
                         + scratch.filePath(QStringLiteral("servidor.gdb"));
    bool clean = true;
    for (const QString &database : databases) {
        const QString file = database.section(u':', -1);
        stress::createDatabase(file);
        say(QStringLiteral("== %1").arg(database));
        const stress::KillFigures f = stress::killRun(loopProgram(), database, count, 20261213,
                                                      say);
        say(QStringLiteral("muertes %1, ventas confirmadas %2, comprobaciones con fallos %3")
                .arg(f.kills)
                .arg(f.committed)
                .arg(f.failedChecks));
        say(QStringLiteral("documentos a medias %1, ventas confirmadas perdidas %2")
                .arg(f.last.halfStored())
                .arg(f.last.lost));
        say(QStringLiteral("al final: %1").arg(f.last.summary()));
        if (!f.error.isEmpty())
            say(QStringLiteral("ERROR: %1").arg(f.error));
        clean = clean && f.error.isEmpty() && f.failedChecks == 0;
    }
    return clean ? 0 : 1;
}

int registers(const QTemporaryDir &scratch, int sales)
{
    if (!haveServer())
        return 1;
    bool clean = true;
    // With forced writes (as the program creates a database) every commit waits for the disk;
    // without them the figures are the program's and the server's own work.
    for (const bool forced : {true, false}) {
        for (const int count : {2, 4}) {
            const QString file = scratch.filePath(
                QStringLiteral("cajas%1-%2.gdb").arg(count).arg(forced));
            stress::createDatabase(file);
            if (!forced)
                setForcedWrites(file, false);
            const stress::LoadFigures f = stress::loadRun(
                loopProgram(), QStringLiteral("localhost:") + file, count, sales, 1000u * count);
            say((forced ? QStringLiteral("con escritura forzada: ")
                        : QStringLiteral("sin escritura forzada: "))
                + f.summary());
            if (!f.error.isEmpty())
                say(QStringLiteral("ERROR: %1").arg(f.error));
            clean = clean && f.error.isEmpty() && f.findings.clean() && f.stored == count * sales;
        }
    }
    return clean ? 0 : 1;
}

int journal(const QTemporaryDir &scratch, int kills, int sales)
{
    if (!haveServer())
        return 1;
    const QString server = scratch.filePath(QStringLiteral("servidor-diario.gdb"));
    const QString local = scratch.filePath(QStringLiteral("copia-local.gdb"));
    stress::createDatabase(server);
    stress::createDatabase(local);
    const stress::JournalKillFigures f = stress::journalKillRun(
        program(QStringLiteral("tarvo_send_journal")), QStringLiteral("localhost:") + server, local,
        sales, kills, 20261214, say);
    say(f.summary());
    if (!f.error.isEmpty())
        say(QStringLiteral("ERROR: %1").arg(f.error));
    return f.clean() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString what = args.value(1);
    QTemporaryDir scratch;
    try {
        if (what == QLatin1String("kills"))
            return kills(scratch, args.size() > 2 ? args.at(2).toInt() : 200, args.value(3));
        if (what == QLatin1String("create") && args.size() > 2) {
            stress::createDatabase(args.at(2));
            return 0;
        }
        if (what == QLatin1String("registers"))
            return registers(scratch, args.size() > 2 ? args.at(2).toInt() : 1000);
        if (what == QLatin1String("journal"))
            return journal(scratch, args.size() > 2 ? args.at(2).toInt() : 100,
                           args.size() > 3 ? args.at(3).toInt() : 300);
    } catch (const DbError &e) {
        say(QStringLiteral("ERROR: %1").arg(e.technicalText()));
        return 1;
    }
    std::fprintf(stderr,
                 "uso: tarvo_stress kills [MUERTES [embedded|server]] | registers [VENTAS] | "
                 "journal [MUERTES [VENTAS]] | create ARCHIVO\n");
    return 2;
}
