#pragma once

#include <QSqlDatabase>
#include <QString>

// Articles for the tests of the articles window, its search and the quick add.
namespace articlefixture {

// An article priced 10 in category 1. Identifiers come from the generator: 1, 2, 3... in the
// order of the calls.
void addArticle(const QSqlDatabase &db, const QString &codigo, const QString &descripcion = "X");
// More articles than a page of the window: codes C1 to C1200, identifiers 1 to 1200.
void addNumberedArticles(const QSqlDatabase &db);

} // namespace articlefixture
