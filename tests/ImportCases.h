#pragma once

#include "ImportFixtures.h"
#include "ImportSettings.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QStringList>

// The lists the import tests read and what they leave in the database.
namespace importcases {

// A file of that name in the test program's scratch folder.
QString scratch(const QString &name);
// The articles as one line each: code|description|price|category|VAT|bought|extra code.
QStringList articles(const QSqlDatabase &db);
// What every kind of list of sheetRows() imports as.
extern const QStringList kExpected;
// Three articles with a header row: a code read as a number, a formula and a decimal comma.
fixtures::Rows sheetRows();
// Import settings of that kind, from the second row, with those columns.
ImportSettings settings(ImportReader::Kind kind, QList<std::pair<QString, QString>> columns);
// The columns of sheetRows() by letter.
extern const QList<std::pair<QString, QString>> kLetters;
QByteArray readAll(const QString &path);

} // namespace importcases
