#pragma once

#include "TextFile.h"

#include <QList>
#include <QString>
#include <QVariant>

// Small files of every kind the import reads, written by the tests. A cell is a QString, a
// double, a QDate, or a Formula (kept with its computed value, as spreadsheet programs do).
namespace fixtures {

struct Formula
{
    QString text;
    double value;
};

using Rows = QList<QVariantList>;

void writeXlsx(const QString &path, const Rows &rows,
               const QString &sheet = QStringLiteral("Lista"));
// Through gnumeric's ssconvert, from an .xlsx of the same rows.
void convertXlsx(const QString &xlsx, const QString &target);
// A zip archive of the given members, in that order.
void writeZip(const QString &path, const QList<std::pair<QString, QByteArray>> &members);
// A Word document with one table per list of rows (none for an empty list).
void writeDocx(const QString &path, const QList<Rows> &tables);

} // namespace fixtures

Q_DECLARE_METATYPE(fixtures::Formula)
