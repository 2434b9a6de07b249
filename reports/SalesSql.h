#pragma once

#include "SalesReport.h"

#include <QSqlQuery>

// What the sources of the sales report share: the selection as SQL conditions and parameters,
// and how a column read from the database becomes a report value.
namespace reports::salessql {

const QString kInnerUser = QStringLiteral("JOIN USUARIOS U ON U.ID = D.ID_OPERADOR ");
// The sign a document D's kind gives its amounts in the takings, as SQL: the listing, its total
// and the summary all add up the takings (a credit note takes its amount off, a quotation or a
// delivery note adds nothing), so each reconciles with the documents' total.
QString takingsSign();

// The selection's conditions on the lines L of documents D joined with their users U.
QString conditionsOf(const SalesRequest &r);
// The same conditions for a read of a narrow range of document numbers: written so that only
// the number's index serves the read, where the selection's index would be walked over all of
// the listing's documents for every range.
QString numberRangeConditionsOf(const SalesRequest &r);
// The listed lines of the documents numbered :LO to :HI, no newer than line :TOPE, in no
// particular order: the columns of SalesColumn, then the line's IDD.
QString listingSql(const SalesRequest &r);
// The selection as a condition on a document D alone.
QString documentConditionsOf(const SalesRequest &r);
// Binds the selection's value and the period.
void bindSelection(QSqlQuery &q, const SalesListing &listing);
// The newest line a read may list: all of them until the listing is counted.
qint64 lineCap(const SalesListing &listing);

FieldValue textOf(const QVariant &v);

template <class D>
FieldValue decimalOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    return D::fromDouble(v.toDouble());
}

template <class T>
T valueOr(const FieldValue &v)
{
    const T *p = std::get_if<T>(&v);
    return p ? *p : T{};
}

// The closing figures of the days from..to, adding up the listing's counted lines.
DaySummary summarize(const QSqlDatabase &db, const SalesListing &listing, QDate from, QDate to);

} // namespace reports::salessql
