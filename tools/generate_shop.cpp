// Fills a new database with two years of a busy shop and says how long it took and how big the
// file is:
//
//   tarvo_generate_shop FILE [DOCUMENTS [ARTICLES]]
//
// 1,000,000 documents of five lines and 1,000,000 articles unless given, 2,000 customers and
// 10 users. FILE must not exist; it is built embedded, so no server may have it open.
#include "DbError.h"
#include "ForcedWrites.h"
#include "ShopGenerator.h"
#include "Tdm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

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
    if (args.size() < 2 || QFileInfo::exists(args.at(1))) {
        std::fprintf(stderr, "uso: tarvo_generate_shop ARCHIVO_NUEVO [DOCUMENTOS [ARTICULOS]]\n");
        return 2;
    }
    shopgen::ShopSize size;
    if (args.size() > 2)
        size.documents = args.at(2).toInt();
    if (args.size() > 3)
        size.articles = args.at(3).toInt();
    QElapsedTimer clock;
    clock.start();
    try {
        DatabaseSettings settings;
        settings.database = args.at(1);
        Tdm::createDatabase(settings.database, settings.user, settings.password);
        // Nobody else uses the file while the rows go in: nothing to protect by waiting for the
        // disk at every page.
        setForcedWrites(settings.database, false);
        {
            Tdm dm(QStringLiteral("generate"));
            dm.open(settings);
            shopgen::generate(dm.DB, size, say);
        }
        setForcedWrites(settings.database, true);
    } catch (const DbError &e) {
        say(QStringLiteral("ERROR: %1").arg(e.technicalText()));
        return 1;
    }
    say(QStringLiteral("%1 artículos, %2 clientes, %3 usuarios, %4 documentos, %5 líneas en %6 s; "
                       "archivo de %7 MB")
            .arg(size.articles)
            .arg(size.customers)
            .arg(size.users)
            .arg(size.documents)
            .arg(qint64(size.documents) * 5)
            .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
            .arg(QFileInfo(args.at(1)).size() / (1024 * 1024)));
    return 0;
}
