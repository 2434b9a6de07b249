#pragma once

#include "ImportSettings.h"

#include <QSqlDatabase>

#include <functional>

// Reads the rows of a file into ARTICULOS, all in one transaction: stored whole, or not at all.
// A row that cannot be stored (no code, a code over 15 characters, a number that is not one,
// a code that exists unless updating, a new article whose mapped price is empty) is skipped and logged when logging is on; with logging off
// the first such row stops the import and nothing is stored. A description over 60 characters
// is cut (and logged). Unmapped fields take the quick add's values; a category given by name is
// created when missing.
struct ImportResult
{
    int imported = 0; // stored rows: articles added and articles updated
    int updated = 0;
    int rejected = 0;
    bool stored = false;
    bool cancelled = false;
    // Why nothing was stored, naming the row and column where there is one.
    QString error;
    // error.log in the data folder, when logging was on.
    QString logPath;

    // "3 artículos agregados, 1 actualizado, 2 filas rechazadas".
    QString summary() const;
};

class ArticleImport
{
public:
    // Called every few rows with the rows read so far; returning false cancels the import.
    using Progress = std::function<bool(qint64 rowsRead)>;

    ArticleImport(QSqlDatabase db, ImportSettings settings);

    ImportResult run(const QString &path, const Progress &progress = {});

private:
    struct Column;
    // "columna D (PRECIO_VTA)" in a sheet, "columna PRECIO_VTA" where columns have names.
    QString place(const Column &c) const;
    bool resolve(QList<Column> &columns, const QStringList &names, QString *error) const;
    // The row's values into values, by the columns' slots, as ImportBatch takes them; false
    // with the reason, naming the column, when the row is refused.
    bool convert(const QVariantList &row, const QList<Column> &columns, QVariantList &values,
                 QString *why, QStringList *notes);

    QSqlDatabase m_db;
    ImportSettings m_settings;
    QHash<QString, int> m_rubros;
};
