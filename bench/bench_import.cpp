// "tarvo importar" of a supplier's CSV list, timed beside the bare database writing the same rows
// into another fresh database in the same run: one EXECUTE BLOCK whose loop makes and stores the
// rows inside the engine (the database's own work, nothing read or sent), and one prepared
// statement executed row by row in one transaction. Prints the wall and CPU time and the pages
// written of each, the ratios and the peak memory of the process.
//
// TARVO_BENCH_IMPORT: the rows of the list (100,000 when unset; 1,000,000 for the large run).
// TARVO_BENCH_DB: a copy of a big shop (tools/generate-shop.sh): then also a list of that many
// existing codes with new prices, imported with Actualizar=1, beside the bare updates by code on
// a second copy the benchmark makes of it. Both copies are changed: give a file of your own.
#include "ImportCommand.h"
#include "ImportSettings.h"
#include "ProcessMemory.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <ctime>

#include <functional>
#include <unistd.h>

namespace {

int importRows()
{
    const int n = qEnvironmentVariableIntValue("TARVO_BENCH_IMPORT");
    return n > 0 ? n : 100'000;
}

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Timing
{
    double wall = 0;
    double cpu = 0;
    double pageWrites = 0;
};

// The pages the engine has written to db's file so far: with forced writes each one waits for the
// disk, which is most of the wall time, and the figure that a loaded disk does not blur.
double pageWrites(const QSqlDatabase &db)
{
    return sql::inTransaction(db, [&] {
        return sql::firstValue(db, "SELECT MON$PAGE_WRITES FROM MON$IO_STATS WHERE "
                                   "MON$STAT_GROUP = 0")
            .toDouble();
    });
}

Timing timed(const QSqlDatabase &db, const std::function<void()> &work)
{
    const double writes = pageWrites(db);
    // What earlier steps left for the disk to write (the list, a database just copied) is written
    // now, not during the run.
    ::sync();
    QElapsedTimer wall;
    const double cpu = cpuSeconds();
    wall.start();
    work();
    Timing t{double(wall.nsecsElapsed()) / 1e9, cpuSeconds() - cpu};
    t.pageWrites = pageWrites(db) - writes;
    return t;
}

// The bare floor: work in one transaction of db, committed.
Timing inOneTransaction(const QSqlDatabase &db, const std::function<void()> &work)
{
    return timed(db, [&] {
        sql::Transaction tx(db);
        work();
        tx.commit();
    });
}

// The rows of a new list: codes 5000000000001 onwards, a description each, prices 1,00 to
// 900,99 with a decimal comma, twenty categories by name. The floors make the same values.
qint64 newCode(int i)
{
    return 5'000'000'000'000LL + i;
}

QString newPrice(int i)
{
    return QStringLiteral("%1,%2").arg(i % 900 + 1).arg(i % 100, 2, 10, QChar(u'0'));
}

// The list's categories are new: the import gives them the next numbers (2, 3...) in the order it
// meets them, the floors numbers of their own.
constexpr int kFloorRubro = 1000;

QString writeList(const QString &name, const QByteArray &header,
                  const std::function<QByteArray(int)> &row)
{
    const QString path = TestDatabase::scratchFolder() + u'/' + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(header);
    QByteArray chunk;
    for (int i = 1; i <= importRows(); ++i) {
        chunk += row(i);
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
    return path;
}

// The settings of "tarvo importar", through its settings file.
QString writeSettings(const QString &name, bool update, QList<std::pair<QString, QString>> columns)
{
    ImportSettings s;
    s.tipo = ImportReader::Kind::Csv;
    s.filaInicial = 2;
    s.separadorCampos = u';';
    s.actualizar = update;
    s.columnas = std::move(columns);
    const QString path = TestDatabase::scratchFolder() + u'/' + name;
    QString error;
    if (!s.save(path, &error))
        qFatal("%s", qPrintable(error));
    return path;
}

// Runs the command as the program does; false, with the reason in the state, when it failed.
bool importar(benchmark::State &state, const QSqlDatabase &db, const QString &list,
              const QString &settings, const QString &expected)
{
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    const int code = importarDesdeLinea(db, list, settings, o, e);
    o.flush();
    e.flush();
    if (code != 0 || !out.startsWith(expected)) {
        state.SkipWithError(qPrintable(err + out));
        return false;
    }
    return true;
}

void report(benchmark::State &state, const Timing &import, const Timing &block, const Timing &loop,
            double peakMb)
{
    state.counters["rows"] = importRows();
    state.counters["import_s"] = import.wall;
    state.counters["import_cpu_s"] = import.cpu;
    state.counters["floor_block_s"] = block.wall;
    state.counters["floor_block_cpu_s"] = block.cpu;
    state.counters["floor_loop_s"] = loop.wall;
    state.counters["floor_loop_cpu_s"] = loop.cpu;
    state.counters["ratio_block"] = block.wall > 0 ? import.wall / block.wall : 0;
    state.counters["ratio_loop"] = loop.wall > 0 ? import.wall / loop.wall : 0;
    state.counters["ratio_block_cpu"] = block.cpu > 0 ? import.cpu / block.cpu : 0;
    state.counters["import_page_writes"] = import.pageWrites;
    state.counters["floor_block_page_writes"] = block.pageWrites;
    state.counters["floor_loop_page_writes"] = loop.pageWrites;
    state.counters["peak_MB"] = peakMb;
}

// A new list into a fresh database: every row a new article.
void BM_ImportNewList(benchmark::State &state)
{
    const int rows = importRows();
    const QString list = writeList(
        QStringLiteral("nuevos-%1.csv").arg(rows), "CODIGO;DESCRIPCION;PRECIO;RUBRO\n", [](int i) {
            return QStringLiteral("%1;PRODUCTO DEL PROVEEDOR %2;%3;RUBRO %4\n")
                .arg(newCode(i))
                .arg(i)
                .arg(newPrice(i))
                .arg(i % 20)
                .toUtf8();
        });
    const QString settings = writeSettings(
        QStringLiteral("nuevos.ini"), false,
        {{"CODIGO", "1"}, {"DESCRIPCION", "2"}, {"PRECIO_VTA", "3"}, {"RUBRO", "4"}});
    for (auto _ : state) {
        TestDatabase imported(QStringLiteral("import"));
        const Timing import = timed(imported.dm.DB, [&] {
            importar(state, imported.dm.DB, list, settings,
                     QStringLiteral("%1 artículos agregados").arg(rows));
        });
        const double peak = bench::peakResidentMb();

        // The floors: the same twenty categories and the same articles, with the defaults the
        // import gives the fields the list lacks.
        const QString categories = QStringLiteral(
            "EXECUTE BLOCK (base INTEGER = ?) AS DECLARE k INTEGER = 0; BEGIN "
            "WHILE (k < 20) DO BEGIN INSERT INTO RUBRO (ID, RUBRO) VALUES (:base + :k, "
            "'RUBRO ' || :k); k = k + 1; END END");
        const QString insert = QStringLiteral(
            "INSERT INTO ARTICULOS (ID, CODIGO, COD_EXTRA, DESCRIPCION, ID_RUBRO, COSTO, "
            "PRECIO_VTA, PRECIO_VTA_2, IVA, CANTIDAD_C, CANTIDAD_V) VALUES (0, ?, '0', ?, ?, 0, "
            "?, 0, 21, 1, 0)");
        const auto addCategories = [&](const QSqlDatabase &db) {
            QSqlQuery c = sql::prepare(db, categories);
            c.addBindValue(kFloorRubro);
            sql::exec(c);
        };
        TestDatabase byBlock(QStringLiteral("block"));
        const Timing block = inOneTransaction(byBlock.dm.DB, [&] {
            addCategories(byBlock.dm.DB);
            QSqlQuery q = sql::prepare(
                byBlock.dm.DB,
                QStringLiteral("EXECUTE BLOCK (n INTEGER = ?, base INTEGER = ?) AS "
                               "DECLARE i INTEGER = 1; BEGIN WHILE (i <= n) DO BEGIN "
                               "INSERT INTO ARTICULOS (ID, CODIGO, COD_EXTRA, DESCRIPCION, "
                               "ID_RUBRO, COSTO, PRECIO_VTA, PRECIO_VTA_2, IVA, CANTIDAD_C, "
                               "CANTIDAD_V) VALUES (0, 5000000000000 + :i, '0', "
                               "'PRODUCTO DEL PROVEEDOR ' || :i, :base + MOD(:i, 20), 0, "
                               "MOD(:i, 900) + 1 + MOD(:i, 100) / 100.00, 0, 21, 1, 0); "
                               "i = i + 1; END END"));
            q.addBindValue(rows);
            q.addBindValue(kFloorRubro);
            sql::exec(q);
        });
        TestDatabase byLoop(QStringLiteral("loop"));
        const Timing loop = inOneTransaction(byLoop.dm.DB, [&] {
            addCategories(byLoop.dm.DB);
            QSqlQuery q = sql::prepare(byLoop.dm.DB, insert);
            for (int i = 1; i <= rows; ++i) {
                q.bindValue(0, QString::number(newCode(i)));
                q.bindValue(1, QStringLiteral("PRODUCTO DEL PROVEEDOR %1").arg(i));
                q.bindValue(2, kFloorRubro + i % 20);
                q.bindValue(3, double(i % 900 + 1) + double(i % 100) / 100.0);
                sql::exec(q);
            }
        });
        report(state, import, block, loop, peak);
        // The same rows stored both ways.
        const auto sum = [](const QSqlDatabase &db) {
            return sql::inTransaction(db, [&] {
                return sql::firstValue(db, "SELECT COUNT(*) || ' ' || SUM(PRECIO_VTA) || ' ' || "
                                           "SUM(CHAR_LENGTH(DESCRIPCION)) FROM ARTICULOS")
                    .toString();
            });
        };
        if (sum(imported.dm.DB) != sum(byBlock.dm.DB) || sum(byLoop.dm.DB) != sum(byBlock.dm.DB))
            state.SkipWithError("the import and its floors stored different rows");
    }
}
BENCHMARK(BM_ImportNewList)->Unit(benchmark::kSecond)->Iterations(1);

// New prices for existing codes of a big shop, spread over the whole table.
void BM_ImportPricesOfShop(benchmark::State &state)
{
    const QString given = qEnvironmentVariable("TARVO_BENCH_DB");
    if (given.isEmpty()) {
        state.SkipWithError("TARVO_BENCH_DB names no copy of a shop");
        return;
    }
    const QString second = given + QStringLiteral(".floor");
    QFile::remove(second);
    if (!QFile::copy(given, second)) {
        state.SkipWithError("cannot copy TARVO_BENCH_DB");
        return;
    }
    Tdm shop(QStringLiteral("shop"));
    shop.open(TestDatabase::settingsFor(given));
    const int articles = sql::inTransaction(
        shop.DB, [&] { return sql::firstValue(shop.DB, "SELECT MAX(ID) FROM ARTICULOS").toInt(); });
    const int rows = std::min(importRows(), articles);
    const auto price = [](int i) {
        return QStringLiteral("%1,%2").arg(i % 70 + 1).arg(i % 100, 2, 10, QChar(u'0'));
    };
    // Every code once, spread over the table (7919 is prime to any count the generator makes).
    const auto code = [&](int i) {
        return QString::number(7'790'000'000'001LL + qint64(i) * 7919 % articles);
    };
    const QString list = writeList(
        QStringLiteral("precios-%1.csv").arg(rows), "CODIGO;PRECIO\n", [&](int i) {
            return i > rows ? QByteArray() : (code(i) + u';' + price(i) + u'\n').toUtf8();
        });
    const QString settings = writeSettings(QStringLiteral("precios.ini"), true,
                                           {{"CODIGO", "1"}, {"PRECIO_VTA", "2"}});
    for (auto _ : state) {
        const Timing import = timed(shop.DB, [&] {
            importar(state, shop.DB, list, settings,
                     QStringLiteral("0 artículos agregados, %1 actualizados").arg(rows));
        });
        const double peak = bench::peakResidentMb();
        Tdm floor(QStringLiteral("floor"));
        floor.open(TestDatabase::settingsFor(second));
        const Timing block = inOneTransaction(floor.DB, [&] {
            QSqlQuery q = sql::prepare(
                floor.DB,
                QStringLiteral("EXECUTE BLOCK (n INTEGER = ?, articles INTEGER = ?) AS "
                               "DECLARE i INTEGER = 1; BEGIN WHILE (i <= n) DO BEGIN "
                               "UPDATE ARTICULOS SET PRECIO_VTA = MOD(:i, 70) + 1 + "
                               "MOD(:i, 100) / 100.00 WHERE CODIGO = CAST(7790000000001 + "
                               "MOD(CAST(:i AS BIGINT) * 7919, :articles) AS VARCHAR(15)); "
                               "i = i + 1; END END"));
            q.addBindValue(rows);
            q.addBindValue(articles);
            sql::exec(q);
        });
        const Timing loop = inOneTransaction(floor.DB, [&] {
            QSqlQuery q = sql::prepare(
                floor.DB, QStringLiteral("UPDATE ARTICULOS SET PRECIO_VTA = ? WHERE CODIGO = ?"));
            for (int i = 1; i <= rows; ++i) {
                q.bindValue(0, double(i % 70 + 1) + double(i % 100) / 100.0);
                q.bindValue(1, code(i));
                sql::exec(q);
            }
        });
        report(state, import, block, loop, peak);
    }
    QFile::remove(second);
}
BENCHMARK(BM_ImportPricesOfShop)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
