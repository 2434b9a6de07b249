#include "SalesFixture.h"

#include "Decimal.h"
#include "SalesPages.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QSqlQuery>

using namespace reports;
using testdb::run;

namespace salesfixture {

namespace {

struct Line
{
    int article; // 0: a manual line
    int category;
    const char *quantity;
    const char *price;
    const char *description;
    const char *rate = "21";
};

// Stores a document as the counter does: its total is the sum of its lines' amounts.
void storeDocument(const QSqlDatabase &db, int number, const QDate &date, const QTime &time,
                   const QString &letter, int operatorId, int customer, const QList<Line> &lines)
{
    Money total;
    for (const Line &l : lines)
        total += money::lineAmount(*Money::parse(QString::fromLatin1(l.price), QLocale::c()),
                                   *Quantity::parse(QString::fromLatin1(l.quantity), QLocale::c()));
    sql::inTransaction(db, [&] {
        QSqlQuery doc = sql::prepare(db, QStringLiteral(
            "INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, ID_CLIENTE, LETRA, TOTAL, HORA, "
            "ID_OPERADOR) VALUES (0, :NUM, :FEC, :CLI, :LET, :TOT, :HOR, :OPE) RETURNING IDF"));
        doc.bindValue(":NUM", number);
        doc.bindValue(":FEC", date);
        doc.bindValue(":CLI", customer);
        doc.bindValue(":LET", letter);
        doc.bindValue(":TOT", total.toDouble());
        doc.bindValue(":HOR", time);
        doc.bindValue(":OPE", operatorId);
        sql::exec(doc);
        doc.next();
        const int idf = doc.value(0).toInt();
        QSqlQuery q = sql::prepare(db, QStringLiteral(
            "INSERT INTO DETALLE_DOC (IDD, IDFAC, IDART, CANTIDAD, PRECIO_VTA, FECHA, OPERADOR, "
            "IVA, IMPORTE_IVA, IDRUB, DESCRIPCION) VALUES (0, :F, :A, :C, :P, :FEC, :O, :R, 0, "
            ":RUB, :D)"));
        for (const Line &l : lines) {
            q.bindValue(":F", idf);
            q.bindValue(":A", l.article);
            q.bindValue(":C", QByteArray(l.quantity).toDouble());
            q.bindValue(":P", QByteArray(l.price).toDouble());
            q.bindValue(":FEC", date);
            q.bindValue(":O", operatorId);
            q.bindValue(":R", QByteArray(l.rate).toDouble());
            q.bindValue(":RUB", l.category);
            q.bindValue(":D", QString::fromUtf8(l.description));
            sql::exec(q);
        }
    });
}

} // namespace

void seed(const QSqlDatabase &db)
{
    run(db, "INSERT INTO USUARIOS (ID, NOMBRE, TIPO) VALUES (2, 'ANA', 'VENDEDOR')");
    run(db, "INSERT INTO USUARIOS (ID, NOMBRE, TIPO) VALUES (3, 'BETO', 'VENDEDOR')");
    run(db, "INSERT INTO RUBRO (ID, RUBRO) VALUES (2, 'BEBIDAS')");
    run(db, "INSERT INTO RUBRO (ID, RUBRO) VALUES (3, 'ALMACÉN')");
    run(db, "INSERT INTO CLIENTES (ID, NOMBRES, APELLIDOS) VALUES (7, 'JOSÉ', 'PÉREZ')");
    run(db, "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, ID_RUBRO) "
            "VALUES (11, '7790011', 'GASEOSA COLA', 2)");
    run(db, "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, ID_RUBRO) "
            "VALUES (12, '7790012', 'YERBA MATE', 3)");
    run(db, "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, ID_RUBRO) "
            "VALUES (13, '7790013', 'ACEITE', 3)");
    storeDocument(db, 100, kDay.addDays(-1), QTime(10, 0), "C", 3, 1,
                  {{12, 3, "1", "1200.50", "YERBA MATE", "10.5"}});
    storeDocument(db, 101, kDay, QTime(9, 15), "C", 2, 1,
                  {{11, 2, "2", "150.00", "GASEOSA COLA"},
                   {11, 2, "2", "150.00", "GASEOSA COLA"},
                   {0, 1, "1", "50.00", "VARIOS"}});
    storeDocument(db, 102, kDay, QTime(11, 40), "A", 3, 7,
                  {{12, 3, "1", "1200.50", "YERBA MATE", "10.5"},
                   {13, 3, "3", "10.00", "ACEITE DE GIRASOL"}});
    storeDocument(db, 103, kDay, QTime(12, 5), "NC", 2, 1, {{11, 2, "1", "150.00", "COLA"}});
    storeDocument(db, 104, kDay, QTime(18, 30), "C", 9, 99, {{0, 0, "1", "20.00", "PROPINA"}});
    storeDocument(db, 105, kDay.addDays(1), QTime(8, 0), "B", 2, 1,
                  {{11, 2, "1", "150.00", "GASEOSA COLA"}});
    run(db, "DELETE FROM ARTICULOS WHERE ID = 13");
}

SalesRequest requestFor(SalesSelection selection, const QString &text)
{
    SalesRequest r;
    r.selection = selection;
    r.date = kDay;
    r.text = text;
    return r;
}

void storeNumbered(const QSqlDatabase &db, const QList<int> &numbers)
{
    // One transaction for all: a commit per row makes a fixture of many documents slow.
    sql::inTransaction(db, [&] {
        for (int number : numbers) {
            sql::run(db, "INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, ID_CLIENTE, LETRA, TOTAL, "
                         "HORA, ID_OPERADOR) VALUES (0, :N, :F, 1, 'C', 3, '20:00', 2)",
                     {{":N", number}, {":F", kDay}});
            for (int k = 1; k <= 3; ++k) {
                sql::run(db, "INSERT INTO DETALLE_DOC (IDD, IDFAC, IDART, CANTIDAD, PRECIO_VTA, "
                             "IVA, IDRUB, DESCRIPCION) VALUES (0, (SELECT IDF FROM DOCUMENTOS "
                             "WHERE NUMERO = :N), 0, 1, 1, 21, 0, :D)",
                         {{":N", number}, {":D", QStringLiteral("L%1").arg(k)}});
            }
        }
    });
}

void seedMany(const QSqlDatabase &db)
{
    seed(db);
    QList<int> numbers;
    for (int i = 0; i < 300; ++i)
        numbers << 200 + 7 * i;
    storeNumbered(db, numbers);
}

LostDatabase::LostDatabase()
{
    seed(t.dm.DB);
    const auto listing = report.open(requestFor(SalesSelection::Date), nullptr);
    if (listing)
        pages = salesPageSource(report, *listing, QImage(), nullptr);
    t.dm.close();
}

} // namespace salesfixture
