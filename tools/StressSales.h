#pragma once

#include "DatabaseSettings.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSqlDatabase>

struct Articulo;
class OpenSale;

// The sales the stress runs ring up and what a database must hold after them: 100 shared
// articles (some sold by weight, some with a starting CANTIDAD_V, some with none), sales of 1 to
// 30 lines mixing articles, manual amounts and returns.
namespace stress {

inline constexpr int kArticles = 100;

// A file path opens embedded; "host:/path" goes through the server with the password of
// TARVO_TEST_SERVER_PASSWORD.
DatabaseSettings settingsFor(const QString &database);

// Creates an embedded database file with the stress articles. Throws DbError.
void createDatabase(const QString &path);

// Empties the sale and fills it with 1 to 30 lines, each article looked up by its code through
// the counter's article query, as the barcode box does. Throws DbError.
void ringUp(const QSqlDatabase &db, OpenSale &sale, QRandomGenerator &random);
// The same sales from the articles read once by description, as the price lookup lists them:
// for ringing up many sales before a start without a lookup each. Throws DbError.
QList<Articulo> allArticles(const QSqlDatabase &db);
void ringUp(const QList<Articulo> &articles, OpenSale &sale, QRandomGenerator &random);

// What a check of the database found; every count but documents should be 0.
struct Findings
{
    int documents = 0;
    int withoutLines = 0; // documents with no line at all
    int totalsOff = 0;    // TOTAL different from the sum of its lines' SUBTOTAL
    int orphanLines = 0;  // lines whose document is not there
    int linesOff = 0;     // committed documents with another number of lines than were sold
    int duplicateNumbers = 0;
    int stockOff = 0; // articles whose CANTIDAD_V is not the start plus their stored lines
    int lost = 0;     // numbers printed as committed that are not there

    int halfStored() const { return withoutLines + totalsOff + orphanLines + linesOff; }
    bool clean() const { return halfStored() + duplicateNumbers + stockOff + lost == 0; }
    QString summary() const;
};

// Opens the database on a connection of its own, checks it against the sales printed as
// committed (NUMERO -> number of lines) and closes it again. Throws DbError.
Findings check(const DatabaseSettings &settings, const QHash<int, int> &committed);

} // namespace stress
