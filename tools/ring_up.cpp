// A register ringing up one sale that it never closes, for the tests that kill it halfway: the
// counter's own routines add each line and the sale's journal keeps them, as in the program.
//
//   tarvo_ring_up DATABASE JOURNAL LETTER CUSTOMER_ID CUSTOMER_NAME ITEM...
//
// DATABASE is a file (embedded) or host:/path. ITEM is CODE (one unit), CODE*N (N units), -CODE
// (one unit given back) or =CATEGORY:AMOUNT (a manual line). Prints after each line, flushed:
//   LINES TOTAL_CENTS TOKEN
// then waits until it is killed or its standard input closes.
#include "DbError.h"
#include "IniFile.h"
#include "Options.h"
#include "SaleCounter.h"
#include "SaleJournal.h"
#include "StressSales.h"
#include "Tdm.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

SaleCounter::Result ringUp(SaleCounter &counter, const QString &item)
{
    const Quantity one = Quantity::fromUnits(Quantity::unit);
    if (item.startsWith(u'=')) {
        const QStringList parts = item.mid(1).split(u':');
        return counter.AgregarManual(parts.value(0), parts.value(1), 0);
    }
    if (item.startsWith(u'-')) {
        const auto article = counter.BuscarArticulo(item.mid(1));
        return article ? counter.Devolver(*article, 0)
                       : SaleCounter::Result(false, SaleCounter::kNoEncontrado);
    }
    const QStringList parts = item.split(u'*');
    const int units = parts.size() > 1 ? parts.at(1).toInt() : 1;
    return counter.IngresarCodigo(parts.at(0), Quantity::fromUnits(units * one.units()), 0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 7) {
        std::fprintf(stderr,
                     "uso: tarvo_ring_up BASE DIARIO LETRA ID_CLIENTE CLIENTE ARTICULO...\n");
        return 2;
    }
    try {
        Tdm dm(QStringLiteral("ring-up"));
        dm.open(stress::settingsFor(args.at(1)));
        QTemporaryDir folder;
        IniFile settings(folder.filePath(QStringLiteral("Tarvo.ini")));
        Options options(settings);
        OpenSale sale;
        SaleCounter counter(dm, sale, options);
        SaleJournal journal(args.at(2));
        journal.restore(sale);
        sale.setDocument(args.at(3), args.at(4).toInt(), args.at(5));
        for (const QString &item : args.mid(6)) {
            const SaleCounter::Result r = ringUp(counter, item);
            if (!r.added) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(item), qPrintable(r.message));
                return 1;
            }
            std::printf("%d %lld %s\n", sale.rowCount(), sale.total().units(),
                        qPrintable(sale.token()));
            std::fflush(stdout);
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.fullText()));
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {}
    return 0;
}
