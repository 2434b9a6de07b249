// One register ringing up sales without pause, as the counter does: every line looked up by its
// code, the sale stored whole. The stress drivers start it, kill it or let it finish, and compare
// what it printed with what the database holds.
//
//   tarvo_sale_loop DATABASE SEED SALES [--wait-go]
//
// DATABASE is a file (embedded) or host:/path (server; password from TARVO_TEST_SERVER_PASSWORD).
// SALES 0 means until killed, each sale rung up just before it is stored, every article looked
// up by its code; a number of sales is rung up before "ready", from the articles read once. With
// --wait-go it stores nothing until a line arrives on stdin, so several registers start together.
// Prints, each line flushed:
//   ready                      once the database is open
//   NUMERO MICROSECONDS LINES  right after each commit
//   done RETRIES               after the last sale
#include "DbError.h"
#include "SaleStore.h"
#include "Sql.h"
#include "StressSales.h"
#include "Tdm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "uso: tarvo_sale_loop BASE SEMILLA VENTAS [--wait-go]\n");
        return 2;
    }
    const int sales = args.at(3).toInt();
    QRandomGenerator random(args.at(2).toUInt());
    try {
        Tdm dm(QStringLiteral("loop"));
        dm.open(stress::settingsFor(args.at(1)));
        // A known number of sales is rung up before the start, so the registers then store back to
        // back and collide as often as they can.
        std::vector<std::unique_ptr<OpenSale>> rungUp;
        if (sales > 0) {
            const QList<Articulo> articles = stress::allArticles(dm.DB);
            for (int i = 0; i < sales; ++i) {
                rungUp.push_back(std::make_unique<OpenSale>());
                stress::ringUp(articles, *rungUp.back(), random);
            }
        }
        std::printf("ready\n");
        std::fflush(stdout);
        if (args.contains(QStringLiteral("--wait-go"))) {
            std::string go;
            std::getline(std::cin, go);
        }
        const Usuario operador{1, QStringLiteral("ADM"), QStringLiteral("ADMINISTRADOR")};
        OpenSale endless;
        for (int i = 0; sales == 0 || i < sales; ++i) {
            OpenSale &sale = sales == 0 ? endless : *rungUp.at(i);
            if (sales == 0)
                stress::ringUp(dm.DB, sale, random);
            QElapsedTimer store;
            store.start();
            const StoredDocument doc = GuardarDocumento(dm.DB, sale, operador);
            const qint64 micros = store.nsecsElapsed() / 1000;
            std::printf("%d %lld %d\n", doc.numero, micros, sale.rowCount());
            std::fflush(stdout);
        }
        std::printf("done %lld\n", sql::retriesSoFar());
        std::fflush(stdout);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.technicalText()));
        return 1;
    }
    return 0;
}
