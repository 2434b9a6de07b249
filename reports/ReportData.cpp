/*
 * Turns field values into text and looks fields and datasets up by name. formatValue picks the
 * formatting by the variant's held type; DataSet::value prefers a column on an existing row and
 * falls back to the constants; ReportData::find compares names without regard to case.
 */
#include "ReportData.h"

#include "ShopLocale.h"

namespace reports {

QString formatValue(const FieldValue &value, const QLocale &locale)
{
    struct Visitor
    {
        const QLocale &locale;
        QString operator()(std::monostate) const { return {}; }
        QString operator()(const QString &s) const { return s; }
        QString operator()(qint64 n) const { return QString::number(n); }
        QString operator()(Money m) const { return m.toString(locale); }
        QString operator()(Quantity q) const { return q.toShortString(locale); }
        QString operator()(Rate r) const { return r.toShortString(locale); }
        QString operator()(const QDate &d) const { return shoplocale::date(d); }
    };
    return std::visit(Visitor{locale}, value);
}

QStringList DataSet::fieldNames() const
{
    QStringList names = columns;
    QStringList extra = constants.keys();
    // Hash keys have no stable order, so they are sorted to give a repeatable list.
    extra.sort();
    return names + extra;
}

FieldValue DataSet::value(int row, const QString &field) const
{
    if (row >= 0 && row < rows.size()) {
        const int column = columns.indexOf(field);
        if (column >= 0)
            return rows[row].value(column);
    }
    return constants.value(field);
}

const DataSet *ReportData::find(const QString &name) const
{
    for (const DataSet &set : sets) {
        if (set.name.compare(name, Qt::CaseInsensitive) == 0)
            return &set;
    }
    return nullptr;
}

} // namespace reports
