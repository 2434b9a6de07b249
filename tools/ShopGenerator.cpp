/*
 * Fills a Firebird database with generated shop rows entirely inside the engine. Each table's rows
 * come from an EXECUTE BLOCK that loops over a range, and runBlock first puts the range and sizes
 * into the transaction's context, then runs the block in that same transaction. generate turns the
 * listed secondary indexes inactive, adds users, categories and customers, then articles and
 * documents in batches of one transaction each, and reactivates the indexes at the end. Every
 * value is computed from row positions, so the same sizes give the same rows.
 */
#include "ShopGenerator.h"

#include "DbError.h"
#include "Sql.h"

#include <QElapsedTimer>
#include <QSqlError>

namespace shopgen {

namespace {

// An article's code is this plus its id, so article 1 has code 7790000000001; articleCode and
// kArticles both use this.
constexpr qint64 kFirstCode = 7790000000000LL;
// Rows per block, and so per transaction.
constexpr int kDocumentsPerBatch = 20'000;
constexpr int kArticlesPerBatch = 100'000;

// Blocks run unprepared (their variables would look like bound names to the driver); their
// figures reach them through the transaction's context, set just before in the same transaction.
QString context(const char *name)
{
    // Returns SQL text, not a value: it is pasted into a block and read when the block runs.
    return QStringLiteral("RDB$GET_CONTEXT('USER_TRANSACTION', '%1')").arg(QLatin1String(name));
}

// Inserts articles DESDE..HASTA inclusive. The price is (100 + j mod 5000) / 100, so j = 5001
// gives 1.01; the category is j mod RUBROS plus 1.
const QString kArticles = QStringLiteral(R"(
EXECUTE BLOCK AS
DECLARE j INTEGER;
DECLARE last INTEGER;
DECLARE rubros INTEGER;
BEGIN
    j = %1;
    last = %2;
    rubros = %3;
    WHILE (j <= last) DO BEGIN
        INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, ID_RUBRO)
            VALUES (0, %4 + :j, 'ARTICULO ' || :j, (100 + MOD(:j, 5000)) / 100.00, 21,
                    MOD(:j, :rubros) + 1);
        j = j + 1;
    END
END)")
                              .arg(context("DESDE"), context("HASTA"), context("RUBROS"))
                              .arg(kFirstCode);

// All three loops start at 2, leaving 1 to the rows a new database already holds; a figure below 2
// inserts none of that kind.
const QString kPeople = QStringLiteral(R"(
EXECUTE BLOCK AS
DECLARE j INTEGER;
BEGIN
    j = 2;
    WHILE (j <= %1) DO BEGIN
        INSERT INTO USUARIOS (ID, NOMBRE, TIPO) VALUES (:j, 'OPERADOR ' || :j, 'VENDEDOR');
        j = j + 1;
    END
    j = 2;
    WHILE (j <= %2) DO BEGIN
        INSERT INTO RUBRO (ID, RUBRO) VALUES (:j, 'RUBRO ' || :j);
        j = j + 1;
    END
    j = 2;
    WHILE (j <= %3) DO BEGIN
        INSERT INTO CLIENTES (ID, NOMBRES, APELLIDOS, TIPODOC, NUMDOC, TIPO_RESPONSABLE)
            VALUES (:j, 'NOMBRE ' || :j, 'CLIENTE ' || :j, 'D.N.I', 20000000 + :j,
                    'CONSUMIDOR FINAL');
        j = j + 1;
    END
END)")
                            .arg(context("USUARIOS"), context("RUBROS"), context("CLIENTES"));

// Documents DESDE..HASTA-1 of N, spread evenly over DIAS days from PRIMERO; a line's article
// and quantity follow from the document's and the line's position, so the total is known
// before the document is inserted and no row is written twice.
const QString kDocuments = QStringLiteral(R"(
EXECUTE BLOCK AS
DECLARE i BIGINT;
DECLARE last BIGINT;
DECLARE n BIGINT;
DECLARE dias BIGINT;
DECLARE primero DATE;
DECLARE usuarios INTEGER;
DECLARE clientes INTEGER;
DECLARE rubros INTEGER;
DECLARE articulos BIGINT;
DECLARE j INTEGER;
DECLARE pass INTEGER;
DECLARE idf INTEGER;
DECLARE art INTEGER;
DECLARE ope INTEGER;
DECLARE cli INTEGER;
DECLARE cant INTEGER;
DECLARE precio NUMERIC(9,2);
DECLARE total NUMERIC(18,2);
DECLARE fecha DATE;
DECLARE letra CHAR(2);
DECLARE m INTEGER;
BEGIN
    i = %1;
    last = %2;
    n = %3;
    dias = %4;
    primero = %5;
    usuarios = %6;
    clientes = %7;
    rubros = %8;
    articulos = %9;
    WHILE (i < last) DO BEGIN
        m = MOD(i, 100);
        letra = CASE WHEN m < 80 THEN 'C' WHEN m < 88 THEN 'A' WHEN m < 94 THEN 'B'
                     WHEN m < 96 THEN 'P' WHEN m < 98 THEN 'R' WHEN m < 99 THEN 'NC' ELSE 'ND' END;
        ope = CASE WHEN MOD(i, 20) < 18 OR usuarios < 3 THEN 2 ELSE MOD(i, usuarios - 2) + 3 END;
        cli = CASE WHEN letra IN ('A', 'B') AND clientes > 1 THEN 2 + MOD(i, clientes - 1)
                   ELSE 1 END;
        fecha = DATEADD(DAY, i * dias / n, primero);
        pass = 0;
        WHILE (pass < 2) DO BEGIN
            total = 0;
            j = 0;
            WHILE (j < 5) DO BEGIN
                art = CASE WHEN MOD(i * 5 + j, 1000) = 0 THEN 0
                           ELSE MOD(i * 7919 + j * 104729, articulos) + 1 END;
                cant = 1 + MOD(j, 3);
                precio = (100 + MOD(art, 5000)) / 100.00;
                total = total + cant * precio;
                IF (pass = 1) THEN
                    INSERT INTO DETALLE_DOC (IDD, IDFAC, IDART, CANTIDAD, PRECIO_VTA, FECHA,
                                             OPERADOR, IVA, IMPORTE_IVA, IDRUB, DESCRIPCION)
                        VALUES (0, :idf, :art, :cant, :precio, :fecha, :ope, 21,
                                CAST(:precio * 21 / 121 AS NUMERIC(9,2)),
                                CASE WHEN :art = 0 THEN 1 ELSE MOD(:art, :rubros) + 1 END,
                                CASE WHEN :art = 0 THEN 'VARIOS' ELSE 'ARTICULO ' || :art END);
                j = j + 1;
            END
            IF (pass = 0) THEN
                INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, ID_CLIENTE, LETRA, TOTAL, HORA,
                                        ID_OPERADOR)
                    VALUES (0, 0, :fecha, :cli, :letra, :total,
                            DATEADD(SECOND, MOD(:i * 37, 43200), TIME '08:00:00'), :ope)
                    RETURNING IDF INTO :idf;
            pass = pass + 1;
        END
        i = i + 1;
    END
END)")
                               .arg(context("DESDE"), context("HASTA"), context("N"),
                                    context("DIAS"),
                                    QStringLiteral("CAST(%1 AS DATE)").arg(context("PRIMERO")),
                                    context("USUARIOS"), context("CLIENTES"), context("RUBROS"),
                                    context("ARTICULOS"));

// The secondary indexes: off while the rows go in, built once at the end.
const QStringList kIndexes{
    QStringLiteral("IDX_ARTICULOS_CODIGO"),   QStringLiteral("IDX_ARTICULOS_DESCRIPCION"),
    QStringLiteral("IDX_ARTICULOS_BUSQUEDA"), QStringLiteral("IDX_DOCUMENTOS_FECHA"),
    QStringLiteral("IDX_DETALLE_DOC_IDFAC"),  QStringLiteral("IDX_DOCUMENTOS_OPERADOR"),
    QStringLiteral("IDX_DOCUMENTOS_LETRA"),   QStringLiteral("IDX_DETALLE_DOC_IDRUB"),
};

// Runs one block in a transaction of its own, with the given figures in its context.
void runBlock(const QSqlDatabase &db, const QString &block, const QVariantMap &figures)
{
    // USER_TRANSACTION context lives only as long as its transaction, so setting the figures and
    // running the block must share this one transaction.
    sql::inTransaction(db, [&] {
        QSqlQuery set = sql::prepare(
            db, QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', :name, "
                               ":value) FROM RDB$DATABASE"));
        for (auto it = figures.begin(); it != figures.end(); ++it) {
            set.bindValue(QStringLiteral(":name"), it.key());
            // Every figure goes in as a string; the block converts it on assignment, and
            // kDocuments casts PRIMERO to DATE explicitly.
            set.bindValue(QStringLiteral(":value"), it.value().toString());
            sql::exec(set);
            set.next(); // the context is set as the row is fetched
        }
        QSqlQuery q(db);
        if (!q.exec(block))
            throw DbError(QStringLiteral("No se generaron las filas de prueba."), q.lastError());
    });
}

// One transaction per index, so each ALTER INDEX is committed before the next; making an index
// ACTIVE rebuilds it from the rows now in the table.
void setIndexes(const QSqlDatabase &db, bool active)
{
    for (const QString &index : kIndexes) {
        sql::inTransaction(db, [&] {
            sql::execDirect(
                db, QStringLiteral("ALTER INDEX %1 %2").arg(index, active ? "ACTIVE" : "INACTIVE"));
        });
    }
}

void insertArticles(const QSqlDatabase &db, int count, int categories,
                    const std::function<void(const QString &)> &progress)
{
    // Inclusive batches: count 250000 gives 1..100000, 100001..200000 and 200001..250000; count 0
    // runs no batch.
    for (int from = 1; from <= count; from += kArticlesPerBatch) {
        const int to = qMin(count, from + kArticlesPerBatch - 1);
        runBlock(db, kArticles,
                 {{QStringLiteral("DESDE"), from},
                  {QStringLiteral("HASTA"), to},
                  {QStringLiteral("RUBROS"), qMax(1, categories)}});
        if (progress)
            progress(QStringLiteral("artículos %1 de %2").arg(to).arg(count));
    }
}

} // namespace

QString articleCode(int id)
{
    return QString::number(kFirstCode + id);
}

void addArticles(const QSqlDatabase &db, int count, int categories)
{
    // Adds no progress lines and leaves the indexes as they are.
    insertArticles(db, count, categories, {});
}

void generate(const QSqlDatabase &db, const ShopSize &size,
              const std::function<void(const QString &)> &progress)
{
    QElapsedTimer clock;
    clock.start();
    // Prefixes each line with the seconds since generate began, to one decimal.
    const auto say = [&](const QString &what) {
        if (progress)
            progress(QStringLiteral("%1 s: %2").arg(clock.elapsed() / 1000.0, 0, 'f', 1).arg(what));
    };
    // Indexes go off first, so the inserts below do not update them row by row.
    setIndexes(db, false);
    // Users and customers go in before the documents, which refer to them by id.
    runBlock(db, kPeople,
             {{QStringLiteral("USUARIOS"), size.users},
              {QStringLiteral("RUBROS"), size.categories},
              {QStringLiteral("CLIENTES"), size.customers}});
    insertArticles(db, size.articles, size.categories, say);
    // Document batches are half open, from..to-1, unlike the article ones; 1000000 documents give
    // 50 batches of 20000.
    for (int from = 0; from < size.documents; from += kDocumentsPerBatch) {
        const int to = qMin(size.documents, from + kDocumentsPerBatch);
        runBlock(db, kDocuments,
                 {{QStringLiteral("DESDE"), from},
                  {QStringLiteral("HASTA"), to},
                  {QStringLiteral("N"), size.documents},
                  {QStringLiteral("DIAS"), size.days},
                  {QStringLiteral("PRIMERO"), size.first.toString(Qt::ISODate)},
                  {QStringLiteral("USUARIOS"), size.users},
                  {QStringLiteral("CLIENTES"), size.customers},
                  {QStringLiteral("RUBROS"), qMax(1, size.categories)},
                  {QStringLiteral("ARTICULOS"), qMax(1, size.articles)}});
        say(QStringLiteral("documentos %1 de %2").arg(to).arg(size.documents));
    }
    // Rebuilt once, after every row is in.
    setIndexes(db, true);
    say(QStringLiteral("índices rehechos"));
}

} // namespace shopgen
