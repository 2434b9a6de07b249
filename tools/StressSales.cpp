/*
 * Creates the stress articles and rings up random sales over them. The article number alone gives
 * each article's code, its weight flag and its starting CANTIDAD_V, so check can work out the
 * expected stock without storing it. fill draws the lines; the two ringUp overloads only differ in
 * how an article number becomes an Articulo. check reads every count in one transaction and
 * compares the documents with the NUMERO -> lines pairs the loops printed as committed.
 */
#include "StressSales.h"

#include "Articles.h"
#include "DbError.h"
#include "OpenSale.h"
#include "Sql.h"
#include "Tdm.h"

#include <functional>

namespace stress {

namespace {

QString codeOf(int article)
{
    // Zero-padded to three digits: article 7 gives "ST007", article 100 gives "ST100".
    return QStringLiteral("ST%1").arg(article, 3, 10, QLatin1Char('0'));
}

bool soldByWeight(int article)
{
    // Articles 3, 6, 9 and so on are sold by weight, so fill gives them quantities that are not
    // whole units.
    return article % 3 == 0;
}

// CANTIDAD_V before any sale, in thousandths; every fourth article starts with none (NULL).
std::optional<qint64> startingSold(int article)
{
    if (article % 4 == 0)
        return std::nullopt;
    // For example, article 2 starts at 2500 thousandths, stored as 2.5.
    return article * 1250;
}

qint64 thousandths(const QVariant &decimalText)
{
    return qRound64(decimalText.toString().toDouble() * 1000);
}

} // namespace

DatabaseSettings settingsFor(const QString &database)
{
    DatabaseSettings s;
    s.database = database;
    // Only a server path gets the password; an embedded file keeps the default settings.
    if (!s.isEmbedded())
        s.password = qEnvironmentVariable("TARVO_TEST_SERVER_PASSWORD");
    return s;
}

void createDatabase(const QString &path)
{
    const DatabaseSettings s = settingsFor(path);
    Tdm::createDatabase(path, s.user, s.password);
    Tdm dm(QStringLiteral("stress-setup"));
    dm.open(s);
    sql::inTransaction(dm.DB, [&] {
        QSqlQuery insert = sql::prepare(
            dm.DB,
            QStringLiteral(
                "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, ID_RUBRO, "
                "CANTIDAD_C, CANTIDAD_V) VALUES (:id, :cod, :des, :pre, :iva, 1, 1000, :vend)"));
        for (int i = 1; i <= kArticles; ++i) {
            const std::optional<qint64> sold = startingSold(i);
            insert.bindValue(QStringLiteral(":id"), i);
            insert.bindValue(QStringLiteral(":cod"), codeOf(i));
            insert.bindValue(QStringLiteral(":des"),
                             QStringLiteral("ARTÍCULO DE PRUEBA %1").arg(i));
            // The product i * 137 % 5000 is taken before adding 99. Article 1 gives 236, so a
            // price of 2.36; article 40 gives 5480 % 5000 + 99 = 579, so 5.79.
            insert.bindValue(QStringLiteral(":pre"), double(99 + i * 137 % 5000) / 100.0);
            insert.bindValue(QStringLiteral(":iva"), i % 2 ? 21.0 : 10.5);
            // A NULL is written only for the articles startingSold leaves empty (4, 8, 12 and so
            // on).
            insert.bindValue(QStringLiteral(":vend"),
                             sold ? QVariant(double(*sold) / 1000.0) : QVariant());
            sql::exec(insert);
        }
    });
}

namespace {

// Fills the sale; find(n) gives article n (1..kArticles).
void fill(OpenSale &sale, QRandomGenerator &random, const std::function<Articulo(int)> &find)
{
    sale.clear();
    // The upper bound is exclusive, so a sale has 1 to 30 lines.
    const int lines = random.bounded(1, 31);
    while (sale.rowCount() < lines) {
        // An article is drawn on every pass, manual lines included.
        const int article = random.bounded(1, kArticles + 1);
        const int kind = random.bounded(100);
        // kind is 0..99: 0..7 makes a manual line (8%), 8..11 a return (4%), and the rest a sale.
        if (kind < 8) {
            sale.addLine(SaleLine::manual(QStringLiteral("VARIOS"),
                                          Money::fromUnits(random.bounded(1, 5001)), 1));
            continue;
        }
        const Articulo a = find(article);
        // A weighed article gets 1..2500 units; any other article gets 1 to 5 times 1000.
        const Quantity quantity = Quantity::fromUnits(
            soldByWeight(article) ? random.bounded(1, 2501) : random.bounded(1, 6) * 1000);
        sale.addLine(kind < 12 ? SaleLine::giveBack(a, quantity) : SaleLine::article(a, quantity));
    }
}

} // namespace

void ringUp(const QSqlDatabase &db, OpenSale &sale, QRandomGenerator &random)
{
    fill(sale, random, [&](int article) {
        // Each line costs one lookup by code against the database.
        const auto found = articulos::porCodigo(db, codeOf(article));
        if (!found)
            throw DbError(QStringLiteral("No se encuentra el artículo %1.").arg(codeOf(article)));
        return *found;
    });
}

QList<Articulo> allArticles(const QSqlDatabase &db)
{
    // There is one slot per article, and article n goes in slot n-1.
    QList<Articulo> byId(kArticles);
    for (const Articulo &a :
         articulos::porDescripcion(db, QStringLiteral("ARTÍCULO DE PRUEBA %"))) {
        // Rows with ids outside 1..kArticles are ignored.
        if (a.id >= 1 && a.id <= kArticles)
            byId[a.id - 1] = a;
    }
    for (const Articulo &a : std::as_const(byId)) {
        // A slot still holding id 0 was not filled by the query.
        if (a.id == 0)
            throw DbError(QStringLiteral("Faltan artículos de prueba en la base de datos."));
    }
    return byId;
}

void ringUp(const QList<Articulo> &articles, OpenSale &sale, QRandomGenerator &random)
{
    // Article numbers are 1..kArticles, so the index is article - 1.
    fill(sale, random, [&](int article) { return articles.at(article - 1); });
}

QString Findings::summary() const
{
    return QStringLiteral(
               "documentos %1, sin líneas %2, total distinto %3, líneas huérfanas %4, "
               "líneas de menos o de más %5, números repetidos %6, existencias distintas %7, "
               "ventas perdidas %8")
        .arg(documents)
        .arg(withoutLines)
        .arg(totalsOff)
        .arg(orphanLines)
        .arg(linesOff)
        .arg(duplicateNumbers)
        .arg(stockOff)
        .arg(lost);
}

Findings check(const DatabaseSettings &settings, const QHash<int, int> &committed)
{
    Tdm dm(QStringLiteral("stress-check"));
    dm.open(settings);
    const QSqlDatabase &db = dm.DB;
    // One snapshot for every count, so they agree with each other.
    return sql::inTransaction(db, [&] {
        Findings f;
        const auto count = [&](const char *statement) {
            return sql::firstValue(db, QString::fromLatin1(statement)).toInt();
        };
        f.documents = count("SELECT COUNT(*) FROM DOCUMENTOS");
        f.withoutLines = count("SELECT COUNT(*) FROM DOCUMENTOS d WHERE NOT EXISTS "
                               "(SELECT 1 FROM DETALLE_DOC l WHERE l.IDFAC = d.IDF)");
        // A document with no lines has a NULL SUM, so the comparison is not true and it is not
        // counted here. withoutLines counts it instead.
        f.totalsOff = count("SELECT COUNT(*) FROM DOCUMENTOS d WHERE d.TOTAL <> "
                            "(SELECT SUM(l.SUBTOTAL) FROM DETALLE_DOC l WHERE l.IDFAC = d.IDF)");
        f.orphanLines = count("SELECT COUNT(*) FROM DETALLE_DOC l WHERE NOT EXISTS "
                              "(SELECT 1 FROM DOCUMENTOS d WHERE d.IDF = l.IDFAC)");
        // For example, numbers 5, 5 and 6 give 3 - 2 = 1.
        f.duplicateNumbers = count("SELECT COUNT(*) - COUNT(DISTINCT NUMERO) FROM DOCUMENTOS");

        QHash<int, int> stored; // NUMERO -> lines
        QSqlQuery docs = sql::run(
            db, QStringLiteral("SELECT d.NUMERO, (SELECT COUNT(*) FROM DETALLE_DOC l "
                               "WHERE l.IDFAC = d.IDF) FROM DOCUMENTOS d"));
        while (docs.next())
            stored.insert(docs.value(0).toInt(), docs.value(1).toInt());
        // Each printed number not stored counts as lost; a stored one with another line count
        // counts as linesOff.
        for (auto it = committed.begin(); it != committed.end(); ++it) {
            const auto found = stored.constFind(it.key());
            if (found == stored.cend())
                ++f.lost;
            else if (found.value() != it.value())
                ++f.linesOff;
        }

        QSqlQuery stock = sql::run(
            db,
            QStringLiteral(
                "SELECT a.ID, CAST(a.CANTIDAD_V AS VARCHAR(24)), CAST(l.VENDIDO AS VARCHAR(24)) "
                "FROM ARTICULOS a LEFT JOIN (SELECT IDART, SUM(CANTIDAD) AS VENDIDO "
                "FROM DETALLE_DOC GROUP BY IDART) l ON l.IDART = a.ID"));
        while (stock.next()) {
            const int id = stock.value(0).toInt();
            // For example, article 2 whose lines add up to 3 is expected at 2500 + 3000 = 5500.
            const qint64 expected = startingSold(id).value_or(0) + thousandths(stock.value(2));
            // An article that started NULL and has no lines must still hold NULL. Article 4 with
            // no sales is an example.
            const bool startedEmpty = !startingSold(id) && stock.value(2).isNull();
            if (startedEmpty ? !stock.value(1).isNull() : thousandths(stock.value(1)) != expected)
                ++f.stockOff;
        }
        return f;
    });
}

} // namespace stress
