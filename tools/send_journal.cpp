// A register's sender of its journal on its own, for the runs that kill it while it sends.
//
//   tarvo_send_journal SERVER LOCAL
//
// SERVER is host:/path (password from TARVO_TEST_SERVER_PASSWORD) or a file; LOCAL the local
// copy's file, of register stress::kJournalCaja. Sends every sale of the journal and prints, each
// line flushed, "left N" after each one sent. Exits 1 with the error on stderr when the server fails.
#include "DbError.h"
#include "JournalKills.h"
#include "JournalSender.h"
#include "Tdm.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "uso: tarvo_send_journal SERVIDOR COPIA_LOCAL\n");
        return 2;
    }
    try {
        Tdm server(QStringLiteral("servidor"));
        server.open(stress::settingsFor(args.at(1)));
        Tdm local(QStringLiteral("local"));
        local.open(stress::settingsFor(args.at(2)));
        const journal::RegisterIdentity caja{stress::kJournalCaja, stress::kJournalSerie,
                                             stress::kJournalSerie};
        journal::enviar(server.DB, local.DB, caja, [](int left) {
            std::printf("left %d\n", left);
            std::fflush(stdout);
        });
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.technicalText()));
        return 1;
    }
    return 0;
}
