/*
 * Writes the stored documents, payments, receipts and fiscal rows that the sales report tests
 * read, and builds their report requests. The private storeDocument derives each total from its
 * lines before handing the document to testdb. seed and storePaidDay fill the database, and
 * storeNumbered and seedMany add documents in bulk. LostDatabase seeds, opens a date listing,
 * builds its page source and then closes the connection, in that order.
 */
#include "SalesFixture.h"

#include "Decimal.h"
#include "SalesPages.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QSqlQuery>

using namespace reports;
using testdb::addCustomer;
using testdb::addUser;
using testdb::run;

namespace salesfixture {

namespace {

// One line as the seed writes it; the texts are C-locale decimals with a point, parsed when the
// total is computed.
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
    // The total and the lines start empty; both are filled below.
    testdb::Document d{letter, number, QDateTime(date, time), customer, operatorId, {}, {}};
    Money total;
    for (const Line &l : lines) {
        // The total is the sum of each line's amount: for #101, 2 × 150.00 + 2 × 150.00 + 1 ×
        // 50.00 gives 650.00.
        total += *money::lineAmount(
            *Money::parse(QString::fromLatin1(l.price), QLocale::c()),
            *Quantity::parse(QString::fromLatin1(l.quantity), QLocale::c()));
        d.lines.append({l.article, QString::fromUtf8(l.description),
                        QString::fromLatin1(l.quantity), QString::fromLatin1(l.price),
                        QString::fromLatin1(l.rate), QStringLiteral("0"), l.category});
    }
    d.total = total.toString(QLocale::c());
    testdb::storeDocument(db, d);
}

} // namespace

void seed(const QSqlDatabase &db)
{
    addUser(db, {2, "ANA"});
    addUser(db, {3, "BETO"});
    run(db, "INSERT INTO RUBRO (ID, RUBRO) VALUES (2, 'BEBIDAS')");
    run(db, "INSERT INTO RUBRO (ID, RUBRO) VALUES (3, 'ALMACÉN')");
    addCustomer(db, {7, "PÉREZ", "JOSÉ"});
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
    // Operator 9 and customer 99 are never inserted, so #104 refers to neither existing row.
    storeDocument(db, 104, kDay, QTime(18, 30), "C", 9, 99, {{0, 0, "1", "20.00", "PROPINA"}});
    storeDocument(db, 105, kDay.addDays(1), QTime(8, 0), "B", 2, 1,
                  {{11, 2, "1", "150.00", "GASEOSA COLA"}});
    // Deleted only after #102 was stored, so its ACEITE line keeps IDART 13 with no article behind
    // it.
    run(db, "DELETE FROM ARTICULOS WHERE ID = 13");
}

void storePaidDay(const QSqlDatabase &db, const PaidDay &day)
{
    // The seed's operator and customer, when it was stored first.
    if (testdb::scalar(db, "SELECT COUNT(*) FROM USUARIOS WHERE ID = 2").toInt() == 0)
        addUser(db, {2, "ANA"});
    if (testdb::scalar(db, "SELECT COUNT(*) FROM CLIENTES WHERE ID = 7").toInt() == 0)
        addCustomer(db, {7, "PÉREZ", "JOSÉ"});
    if (!day.shop.isEmpty())
        run(db, "UPDATE EMPRESA SET CUIT = '30712345671', CONDICION_IVA = :c", {{":c", day.shop}});
    // Amounts go to the database as doubles parsed from the C-locale text.
    const auto amount = [](const char *text) { return QString::fromLatin1(text).toDouble(); };
    for (const PaidDocument &d : day.documents) {
        QList<Line> lines;
        for (const char *a : d.amounts)
            lines.append({0, 1, "1", a, "VARIOS"});
        // Each document is stamped one minute per number after 10:00, so number 3 is stored at
        // 10:03; QTime wraps past midnight for numbers of 840 and above.
        storeDocument(db, d.number, kDay, QTime(10, 0).addSecs(60 * d.number), d.letter, 2, 7,
                      lines);
        // The change and the payments find the document by NUMERO, so the day's numbers must
        // differ from every number already stored.
        run(db, "UPDATE DOCUMENTOS SET VUELTO = :v WHERE NUMERO = :n",
            {{":n", d.number}, {":v", amount(d.change)}});
        for (const Payment &p : d.payments)
            run(db,
                "INSERT INTO PAGOS (ID, IDF, ID_MEDIO, IMPORTE) VALUES (0, (SELECT IDF FROM "
                "DOCUMENTOS WHERE NUMERO = :n), :m, :i)",
                {{":n", d.number}, {":m", p.method}, {":i", amount(p.amount)}});
        // Only documents with a nonzero cbteTipo get a fiscal row, built from the document's IDF
        // with the other columns fixed.
        if (d.cbteTipo != 0)
            run(db,
                "INSERT INTO COMPROBANTES_FISCALES (IDF, CAJA, PTO_VTA, CBTE_TIPO, ESTADO, "
                "DOC_TIPO, DOC_NRO, CONDICION_IVA) SELECT IDF, 'CAJA1', 1, :t, 'P', 99, '0', 5 "
                "FROM DOCUMENTOS WHERE NUMERO = :n",
                {{":n", d.number}, {":t", d.cbteTipo}});
    }
    // Receipts are numbered 1, 2, … within this call, each for customer PÉREZ on kDay at 12:00.
    int number = 0;
    for (const Payment &p : day.receipts) {
        const int receipt = testdb::scalar(
                                db,
                                "INSERT INTO RECIBOS (ID, NUMERO, FECHA, HORA, ID_CLIENTE, CAJA, "
                                "IMPORTE) VALUES (0, :n, :f, '12:00', 7, 'CAJA1', :i) RETURNING ID",
                                {{":n", ++number}, {":f", kDay}, {":i", amount(p.amount)}})
                                .toInt();
        // Each receipt's payment is linked through the ID that RETURNING gave back.
        run(db, "INSERT INTO PAGOS (ID, ID_RECIBO, ID_MEDIO, IMPORTE) VALUES (0, :r, :m, :i)",
            {{":r", receipt}, {":m", p.method}, {":i", amount(p.amount)}});
    }
}

SalesRequest requestFor(SalesSelection selection, const QString &text)
{
    SalesRequest r;
    r.selection = selection;
    r.date = kDay;
    r.text = text;
    return r;
}

SalesRequest requestFor(SalesSelection selection, const QString &text, bool period, const QDate &to)
{
    // Starts from the one-day request, then adds the period flag and the range from kDay to `to`.
    SalesRequest r = requestFor(selection, text);
    r.period = period;
    r.from = kDay;
    r.to = to;
    return r;
}

void storeNumbered(const QSqlDatabase &db, const QList<int> &numbers)
{
    QList<testdb::Document> documents;
    for (int number : numbers) {
        // Customer 1, operator 2, total "3": three lines of quantity 1 at price 1.
        testdb::Document d{QStringLiteral("C"), number, QDateTime(kDay, QTime(20, 0)), 1, 2,
                           QStringLiteral("3"), {}};
        for (int k = 1; k <= 3; ++k)
            d.lines.append({0, QStringLiteral("L%1").arg(k), QStringLiteral("1"),
                            QStringLiteral("1"), QStringLiteral("21"), QStringLiteral("0"), 0});
        documents.append(d);
    }
    testdb::storeDocuments(db, documents);
}

void seedMany(const QSqlDatabase &db)
{
    seed(db);
    QList<int> numbers;
    // Numbers 200, 207, … up to 200 + 7 × 299 = 2293, never two in a row.
    for (int i = 0; i < 300; ++i)
        numbers << 200 + 7 * i;
    storeNumbered(db, numbers);
}

// t is constructed before report, which takes t.dm.DB.
LostDatabase::LostDatabase()
{
    seed(t.dm.DB);
    const auto listing = report.open(requestFor(SalesSelection::Date), nullptr);
    // When the listing fails to open, pages stays empty.
    if (listing)
        pages = salesPageSource(report, *listing, QImage(), nullptr);
    // Closed last, so pages outlives the connection it was built on.
    t.dm.close();
}

} // namespace salesfixture
