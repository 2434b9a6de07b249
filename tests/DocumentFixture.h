#pragma once

#include "ReportTemplate.h"
#include "TemplateEditor.h"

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

reports::ReportTemplate builtInTicket();
// The object of the layout that shows that text.
reports::ObjectRef findObject(const reports::ReportTemplate &layout, const QString &shown);

} // namespace documentfixture
