/*
 * Writes test data for printed documents with plain SQL: shop data, a customer, articles, sale
 * documents with their lines, and fiscal authorisation rows. storeSample chains the others: it
 * fills the shop and customer 7, stores two articles through storeArticle, and passes three Line
 * records to storeDocument. storeDocument turns each Line's C texts into testdb::Document fields.
 * Writes go through sql::inTransaction or testdb::run, and the built-in ticket design is read for
 * the layout tests.
 */
#include "DocumentFixture.h"

#include "DocumentKinds.h"
#include "Sql.h"
#include "Templates.h"
#include "TestDatabase.h"

#include <QDate>
#include <QSqlQuery>
#include <QTime>

namespace documentfixture {

using namespace reports;
using testdb::run;

namespace {

// ID is sent as 0 and RETURNING ID reads back the identifier actually stored. The lambda's result
// becomes the function's, through inTransaction.
int storeArticle(const QSqlDatabase &db, const QString &code, const QString &description)
{
    return sql::inTransaction(db, [&] {
        QSqlQuery q = sql::prepare(
            db, QStringLiteral(
                    "INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, ID_RUBRO) "
                    "VALUES (0, :C, :D, 1, 21, 1) RETURNING ID"));
        q.bindValue(":C", code);
        q.bindValue(":D", description);
        sql::exec(q);
        // next() moves onto the returned row; without it value(0) would not be valid.
        q.next();
        return q.value(0).toInt();
    });
}

} // namespace

int storeDocument(const QSqlDatabase &db, const QString &letter, int number, int customer,
                  int operatorId, const char *total, const QList<Line> &lines)
{
    // A fixed date and time keep the printed output the same on every run.
    testdb::Document d{letter,   number,     QDateTime(QDate(2026, 3, 14), QTime(10, 30)),
                       customer, operatorId, QString::fromLatin1(total),
                       {}};
    // A null description becomes a null QVariant, so the article's own text is used. In testdb's
    // line the rate comes before vatPerUnit, unlike in Line.
    for (const Line &l : lines)
        d.lines.append({l.article,
                        l.description ? QVariant(QString::fromUtf8(l.description)) : QVariant(),
                        QString::fromLatin1(l.quantity), QString::fromLatin1(l.price),
                        QString::fromLatin1(l.rate), QString::fromLatin1(l.vatPerUnit), 1});
    return testdb::storeDocument(db, d);
}

int storeSample(const QSqlDatabase &db, const QString &letter, int number)
{
    // The texts contain accented letters and Ñ, so printing goes beyond ASCII.
    run(db, QStringLiteral("UPDATE EMPRESA SET NOMBRE = 'ALMACÉN LA ESQUINA', "
                           "DIRECCION = 'AV. SIEMPREVIVA 742', LOCALIDAD = 'VILLA ÑUÑOA', "
                           "TELEFONOS = '4444-5555', EMAIL = 'hola@esquina.test', "
                           "WEB = 'esquina.test'"));
    run(db, QStringLiteral("INSERT INTO CLIENTES (ID, NOMBRES, APELLIDOS, NUMDOC, DOMICILIO, "
                           "TELEFONO) VALUES (7, 'JOSÉ', 'PÉREZ', '20123456', 'CALLE 9', "
                           "'1122')"));
    // The line amounts are 2 × 1250.50 = 2501.00, 1.5 × 899.99 = 1349.985 and 100.00, which add up
    // to 3950.985 and round to the stored total of 3950.99.
    const int yerba = storeArticle(db, QStringLiteral("7790001"), QStringLiteral("YERBA MATE 1KG"));
    const int queso = storeArticle(db, QStringLiteral("2000021"), QStringLiteral("QUESO"));
    // Stored as the counter stores that kind: a Factura C as "C".
    return storeDocument(db, documentKindTable::storedLetter(letter), number, 7, 1, "3950.99",
                         {{yerba, nullptr, "2", "1250.50", "217.03"},
                          {queso, "QUESO CREMOSO", "1.5", "899.99", "156.20"},
                          {0, "VARIOS CARNICERIA", "1", "100.00", "17.36"}});
}

void setShopFiscalData(const QSqlDatabase &db, const QString &condition)
{
    sql::inTransaction(db, [&] {
        QSqlQuery q = sql::prepare(
            db, QStringLiteral(
                    "UPDATE EMPRESA SET CUIT = :C, CONDICION_IVA = :K, IIBB = '901-123456-7', "
                    "INICIO_ACTIVIDADES = :D"));
        // Only the condition varies between calls; the other fiscal fields are fixed, and
        // kShopCuit is shared with the tests that compare it.
        q.bindValue(":C", kShopCuit);
        q.bindValue(":K", condition);
        q.bindValue(":D", QDate(2015, 3, 1));
        sql::exec(q);
    });
}

void authorise(const QSqlDatabase &db, int idf, const Authorisation &a)
{
    sql::inTransaction(db, [&] {
        // Writes one row per call for an existing IDF, always for register CAJA1.
        QSqlQuery q = sql::prepare(
            db, QStringLiteral(
                    "INSERT INTO COMPROBANTES_FISCALES (IDF, CAJA, PTO_VTA, CBTE_TIPO, CBTE_NRO, "
                    "ESTADO, "
                    "DOC_TIPO, DOC_NRO, CONDICION_IVA, ASOC_IDF, CAE, CAE_VTO, RESULTADO) "
                    "VALUES (:IDF, 'CAJA1', :P, :T, :N, :E, :DT, :DN, :CI, :AI, :CAE, :V, :R)"));
        q.bindValue(":IDF", idf);
        q.bindValue(":P", a.ptoVta);
        q.bindValue(":T", a.cbteTipo);
        q.bindValue(":N", a.number);
        q.bindValue(":E", a.estado);
        // ESTADO and RESULTADO both take estado, so a rejected row is also recorded as rejected in
        // its result.
        q.bindValue(":R", a.estado);
        q.bindValue(":DT", a.docTipo);
        q.bindValue(":DN", a.docNro);
        q.bindValue(":CI", a.condicionIva);
        // An asocIdf of 0 means no related invoice. It is bound as a typed null integer, so
        // ASOC_IDF is stored as NULL rather than 0.
        q.bindValue(":AI", a.asocIdf ? QVariant(a.asocIdf) : QVariant(QMetaType(QMetaType::Int)));
        q.bindValue(":CAE", a.cae);
        q.bindValue(":V", a.caeVto);
        sql::exec(q);
    });
}

ReportTemplate builtInTicket()
{
    return *builtInTemplate(kTicketTemplate, nullptr);
}

ObjectRef findObject(const ReportTemplate &layout, const QString &shown)
{
    // Bands and then their objects are scanned in order, and the first exact match of displayText
    // wins. A match at band 1, object 3 returns {1, 3}; no match returns a default ObjectRef.
    for (int b = 0; b < layout.bands.size(); ++b) {
        for (int o = 0; o < layout.bands[b].objects.size(); ++o) {
            if (layout.bands[b].objects[o].displayText() == shown)
                return {b, o};
        }
    }
    return {};
}

} // namespace documentfixture
