#pragma once

#include "Decimal.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <variant>

// The data a report is prepared from: named datasets of typed rows. Values keep their exact
// type (money in cents, quantities in thousandths) until they are turned into text.
namespace reports {

using FieldValue = std::variant<std::monostate, QString, qint64, Money, Quantity, Rate, QDate>;

// Money with two decimals, quantities and rates without useless zeros, dates in the locale's
// short form, always with the locale's decimal separator and no grouping; null is empty.
QString formatValue(const FieldValue &value, const QLocale &locale = QLocale());

struct DataSet
{
    QString name;
    QStringList columns;           // the fields that change from row to row
    QList<QList<FieldValue>> rows; // each row has one value per column
    // Fields with one value for the whole dataset (a document's header repeated on every line):
    // readable on every row, and also when the dataset has no rows.
    QHash<QString, FieldValue> constants;

    // Every field a template may name, columns first.
    QStringList fieldNames() const;
    // The value of field on row (row outside the rows: only constants); null when unknown.
    FieldValue value(int row, const QString &field) const;
};

struct ReportData
{
    QList<DataSet> sets;

    const DataSet *find(const QString &name) const;
};

} // namespace reports
