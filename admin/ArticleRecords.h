#pragma once

#include "RecordModel.h"

// The articles as the articles window edits them, one row at a time. Amounts are shown with two
// decimals (quantities with three, to the gram) and the locale's separator and parsed back
// exactly; the category is shown and typed by name and stored as its ID; the code is shown
// without the padding of its column. The picture is not loaded with the rows, only whether there
// is one (the hidden column kHasPhoto): photo() reads it when it is shown.
//
// Refused, with a Spanish sentence: an empty code, a code longer than 15 characters or one that
// another article has (it could never be sold by scanning), an amount that is not a number with
// at most two decimals (three for a quantity), an unknown category, and deleting an article that
// has sales.
class ArticleRecords : public RecordModel
{
    Q_OBJECT

public:
    explicit ArticleRecords(QSqlDatabase db, QObject *parent = nullptr);

    // 1 when the article has a picture, else 0: computed by the database, so moving to an article
    // without one asks nothing more.
    static const QString kHasPhoto;

    // Whether a column holds a number (shown right-aligned, two decimals), and whether it is a
    // quantity (three decimals: kept to the gram).
    static bool isNumber(const QString &column);
    static bool isQuantity(const QString &column);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const QSqlDatabase &database() const { return m_db; }
    // Loads the category names with the rows.
    bool refresh() override;
    const QStringList &rubros() const { return m_rubroNames; }

    // The first article, by ID, whose code is exactly text (same characters and case, the
    // padding of the column ignored), made the current row. False when there is none, or when
    // the row being edited could not be saved (lastError() then says why).
    bool buscar(const QString &text);

    // Makes article id the current row, loading the page around it when it is not loaded.
    bool goToId(int id);

    // The picture of the current row: the one loaded and not yet saved, or the stored one.
    QByteArray photo();
    // Starts editing the current row with the file's picture, stored by the next save. Refused
    // (false, with the reason in *why) when the file cannot be read or is not a .bmp, .jpg or
    // .png picture that loads.
    bool loadPhoto(const QString &path, QString *why);

private:
    QString check(const QSqlDatabase &db, Change &change);

    QSqlDatabase m_db;
    QHash<int, QString> m_rubroById;
    QStringList m_rubroNames;
    QByteArray m_newPhoto;
};
