/*
 * Runs the journal-kill stress. fillJournal stores sales in the local copy's journal, the
 * register's series is claimed on the server, then the sender program is started again and again
 * and killed at a random moment. After each sender, both databases are read to count lost and
 * doubled sales. journalKillRun carries two results of fillJournal through the whole run: the
 * journal's tokens drive the counts after each sender, and the number-to-lines map feeds the final
 * server check. A DbError in any step ends the run with its text in error.
 */
#include "JournalKills.h"

#include "Cobro.h"
#include "DbError.h"
#include "Journal.h"
#include "OpenSale.h"
#include "RegisterSeries.h"
#include "SaleStore.h"
#include "Sql.h"
#include "Tdm.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QThread>

namespace stress {

namespace {

constexpr int kWaitMs = 60000;
// The administrator every new database holds, as the sale loop stores with.
const Usuario kOperador{1, QStringLiteral("ADM"), QStringLiteral("ADMINISTRADOR")};

// Reads every sale token, in a transaction of its own, so each call sees what was committed by
// then; it is used on the server and on the local copy alike.
QSet<QString> tokens(const QSqlDatabase &db)
{
    return sql::inTransaction(db, [&] {
        QSet<QString> out;
        QSqlQuery q = sql::run(db, QStringLiteral("SELECT TOKEN_VENTA FROM DOCUMENTOS"));
        while (q.next())
            out.insert(q.value(0).toString());
        return out;
    });
}

int documents(const QSqlDatabase &db)
{
    return sql::inTransaction(db, [&] {
        return sql::firstValue(db, QStringLiteral("SELECT COUNT(*) FROM DOCUMENTOS")).toInt();
    });
}

// The journal's sales: their tokens, and their numbers with their count of lines.
void fillJournal(const QString &local, int sales, quint32 seed, QSet<QString> &journalTokens,
                 QHash<int, int> &committed)
{
    Tdm dm(QStringLiteral("diario-a-llenar"));
    dm.open(settingsFor(local));
    serieCaja::continuarLocal(dm.DB, kJournalCaja, kJournalSerie, 0);
    // Seeded, so the same seed rings up the same sales.
    QRandomGenerator random(seed);
    const QList<Articulo> articles = allArticles(dm.DB);
    DatosDeCobro datos;
    datos.caja = kJournalCaja;
    for (int i = 0; i < sales; ++i) {
        OpenSale sale;
        ringUp(articles, sale, random);
        const StoredDocument doc = GuardarDocumento(dm.DB, sale, kOperador, datos);
        // Keyed by document number, so the final check can compare each number's line count on the
        // server.
        committed.insert(doc.numero, int(sale.rowCount()));
        journalTokens.insert(sale.token());
    }
    dm.close();
}

} // namespace

QString JournalKillFigures::summary() const
{
    return QStringLiteral("%1 ventas, %2 muertes enviando, perdidas %3, dobles %4, sin enviar %5; "
                          "el servidor: %6")
        .arg(sales)
        .arg(kills)
        .arg(lost)
        .arg(doubled)
        .arg(left)
        .arg(last.summary());
}

JournalKillFigures journalKillRun(const QString &program, const QString &server,
                                  const QString &local, int sales, int kills, quint32 seed,
                                  const std::function<void(const QString &)> &progress)
{
    JournalKillFigures f;
    QSet<QString> journalTokens;
    QHash<int, int> committed;
    try {
        fillJournal(local, sales, seed, journalTokens, committed);
        Tdm s(QStringLiteral("diario-serie"));
        s.open(settingsFor(server));
        serieCaja::registrar(s.DB, kJournalCaja, kJournalSerie);
    } catch (const DbError &e) {
        f.error = e.technicalText();
        return f;
    }
    // Counts distinct tokens, so this is the number of sales the journal holds.
    f.sales = int(journalTokens.size());
    QRandomGenerator random(seed + 1);
    // There are kills killed senders plus one last sender left to run to its own end; any error
    // stops the loop.
    for (int k = 0; k <= kills && f.error.isEmpty(); ++k) {
        QProcess sender;
        sender.start(program, {server, local});
        sender.waitForStarted(kWaitMs);
        const bool last = k == kills;
        if (!last) {
            // Once the first sale is sent, the kill lands anywhere in the next few.
            QElapsedTimer first;
            first.start();
            // Waits until the sender prints a whole line, exits, or stays silent for kWaitMs.
            while (!sender.canReadLine() && sender.state() == QProcess::Running
                   && sender.waitForReadyRead(kWaitMs)) {}
            // Sleeps a random 0..2t ms, where t is how long the first line took; for example t =
            // 40 gives 0 to 80 ms.
            QThread::msleep(random.bounded(quint32(2 * first.elapsed() + 1)));
            sender.kill();
        }
        sender.waitForFinished(kWaitMs);
        // A killed sender ends in CrashExit and is counted. One that finished before the kill is
        // not counted, unless its exit code was non-zero, which makes it an error.
        if (sender.exitStatus() == QProcess::CrashExit)
            ++f.kills;
        else if (sender.exitCode() != 0)
            f.error = QStringLiteral("%1: %2").arg(
                program, QString::fromUtf8(sender.readAllStandardError()).trimmed());
        try {
            Tdm s(QStringLiteral("diario-servidor-visto"));
            s.open(settingsFor(server));
            Tdm l(QStringLiteral("diario-local-visto"));
            l.open(settingsFor(local));
            const QSet<QString> onServer = tokens(s.DB);
            const QSet<QString> inJournal = tokens(l.DB);
            // Journal tokens found neither on the server nor still in the journal; for example 100
            // tokens, 60 on the server and 38 in the journal give 2.
            const int lost = int((journalTokens - onServer - inJournal).size());
            // Server documents beyond one per journal token found there; any server document whose
            // token is not a journal token also counts here.
            const int doubled = documents(s.DB) - int((onServer & journalTokens).size());
            // Keeps the worst count seen after any sender, not the last one.
            f.lost = std::max(f.lost, lost);
            f.doubled = std::max(f.doubled, doubled);
            f.left = int(inJournal.size());
            if (progress)
                progress(QStringLiteral("envío %1: en el servidor %2, en el diario %3, perdidas "
                                        "%4, dobles %5")
                             .arg(k + 1)
                             .arg(onServer.size())
                             .arg(inJournal.size())
                             .arg(lost)
                             .arg(doubled));
            s.close();
            l.close();
        } catch (const DbError &e) {
            f.error = e.technicalText();
        }
        // With the journal empty, later senders have nothing to send, so the loop can end before
        // all kills are spent.
        if (f.left == 0)
            break;
    }
    // The final check runs only when no earlier step set an error.
    if (f.error.isEmpty()) {
        try {
            f.last = check(settingsFor(server), committed);
        } catch (const DbError &e) {
            f.error = e.technicalText();
        }
    }
    return f;
}

} // namespace stress
