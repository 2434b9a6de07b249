#pragma once

#include <QSqlDatabase>
#include <QStringList>

// The numbered layouts of the database and the steps between them. Version 0 is the file the old
// program left (no VERSION_ESQUEMA, clear passwords, any character set, no key on DOCUMENTOS and
// DETALLE_DOC); 1 is the first layout of this program, keys included (9 gives them too, to a file
// an earlier release upgraded without them); 2 keeps quantities bought and sold to the gram; 3 adds the indexes the sales
// report selects by (operator, letter, category); 4 the sale token of DOCUMENTOS; 5 makes an
// article's code unique (repeated codes renamed first) and pages the articles backwards; 6 keeps
// how each sale was paid and on which register, and the closings of each register; 7 keeps each
// article's description as the searches compare it, whatever its case and accents; 8 the stock
// correction offered for the documents stored while every kind took stock out; 9 payment
// methods, each document's payments as rows of their own, receipts and the customers' credit
// limit; 10 the fiscal data of the shop and the customers and each document sent to the tax
// authority (COMPROBANTES_FISCALES); 11 drops the index of a register's documents; 12 the change
// counter of the tables the registers copy, so that each register's local copy reads only what
// changed; 13 each register's own series of document numbers (SERIES_CAJA); 14 a cheaper
// search text's function; 15 marks the articles documents name (EN_DOCUMENTOS) in place of the
// index of the lines' articles; 16 refuses a document number given outside its register's
// series; 17 says which articles are sold by weight (POR_PESO). Each step is a few
// short transactions that can run again after an interruption; the last one records the version
// reached. Errors throw DbError.
namespace schema {

constexpr int kCurrentVersion = 17;

// The statements of the shipped script that builds a new database (throws DbError).
QStringList script();
// The version a database is at: the highest in VERSION_ESQUEMA, 0 without that table.
int version(const QSqlDatabase &db);
// Runs the steps from version `from` up to kCurrentVersion.
void upgrade(const QSqlDatabase &db, int from);

} // namespace schema
