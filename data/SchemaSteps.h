#pragma once

#include <QSqlDatabase>
#include <QStringList>

// What the numbered upgrade steps share, for the steps kept in files of their own. Errors throw
// DbError.
namespace schema::steps {

bool functionExists(const QSqlDatabase &db, const QString &name);
bool exceptionExists(const QSqlDatabase &db, const QString &name);
// The script's triggers on the tables the file has so far, as CREATE OR ALTER.
QStringList triggerStatements(const QSqlDatabase &db);
// The script's indexes the file lacks whose columns it has; plain ones only, unless all.
QStringList missingIndexStatements(const QSqlDatabase &db, bool all = false);
// The script's first statement that begins with head; DbError when there is none.
QString scriptStatement(const QString &head);
// Every statement of the script that begins with head, in order.
QStringList scriptStatements(const QString &head);
void recordVersion(QStringList &statements, int version);
// The keys of DOCUMENTOS (IDF) and DETALLE_DOC (IDD) that the old program's file lacks, which the
// later steps' references need. Repeated or empty identifiers stop it, with nothing changed, with a
// Spanish DbError that names them. Does nothing on a file that has the keys.
void ensureDocumentKeys(const QSqlDatabase &db);

// Payment methods and payments as rows (PaymentsUpgrade.cpp).
void toVersion9(const QSqlDatabase &db);
// The change counter of the copied tables (ChangeCounterUpgrade.cpp).
void toVersion12(const QSqlDatabase &db);
// The search text's function made cheaper; articles named by documents marked (ArticleUpgrades.cpp).
void toVersion14(const QSqlDatabase &db);
void toVersion15(const QSqlDatabase &db);
// A document's number given outside its register's series refused (NumberSeriesUpgrade.cpp).
void toVersion16(const QSqlDatabase &db);
// Articles sold by weight (ArticleUpgrades.cpp).
void toVersion17(const QSqlDatabase &db);

} // namespace schema::steps
