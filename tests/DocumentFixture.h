#pragma once

#include "ReportTemplate.h"
#include "TemplateEditor.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QSqlDatabase>

// Stored sale documents and the shipped ticket design, for the tests of printed documents.
namespace documentfixture {

inline const QLocale kSpanish(QLocale::Spanish, QLocale::Argentina);

// Decimal figures as text with a point; binding them as double stores them exactly.
struct Line
{
    int article;             // 0: a manual line
    const char *description; // stored on the line; null to leave it to the article
    const char *quantity;
    const char *price;
    const char *vatPerUnit;
    const char *rate = "21";
};

// Stores a document the way the counter does, with plain SQL; returns its IDF.
int storeDocument(const QSqlDatabase &db, const QString &letter, int number, int customer,
                  int operatorId, const char *total, const QList<Line> &lines);

// The shop, a customer and a document of three lines: two articles (one described only by its
// article) and a manual line. Total 3950,99; the VAT it contains at 21 %
// 434,06 + 234,30 + 17,36 = 685,72; net 3265,27.
int storeSample(const QSqlDatabase &db, const QString &letter, int number = 4711);

// The shop's fiscal data: CUIT 30-71234567-1, IIBB 901-123456-7, activities since 1 March 2015,
// and the condition named ("Responsable Inscripto", "Monotributo").
inline const QString kShopCuit = QStringLiteral("30712345671");
void setShopFiscalData(const QSqlDatabase &db, const QString &condition);

// The authorisation of a stored document (approved unless estado says otherwise), written as the authority's client writes it.
struct Authorisation
{
    int cbteTipo;
    qint64 number;
    int docTipo;
    QString docNro;
    int condicionIva;
    QString cae;
    QDate caeVto = QDate(2026, 3, 24);
    int ptoVta = 1;
    int asocIdf = 0;                      // the invoice a note corrects
    QString estado = QStringLiteral("A"); // 'P' pending, 'R' rejected: not authorised (yet)
};
void authorise(const QSqlDatabase &db, int idf, const Authorisation &a);

reports::ReportTemplate builtInTicket();
// The object of the layout that shows that text.
reports::ObjectRef findObject(const reports::ReportTemplate &layout, const QString &shown);

} // namespace documentfixture
