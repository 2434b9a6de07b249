#pragma once

#include "ArticleFields.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>

// The rows of an import written many at a time: one EXECUTE BLOCK for up to kRows rows, of a
// shape fixed by the mapped fields and prepared once, so that the engine runs one statement for
// many rows and nothing is looked up before a row is written. Inside the block each row is
// written alone: a code stored already (before the import, by another register, or by an earlier
// row of the list) is refused by the code's unique index and undoes that row only.
class ImportBatch
{
public:
    // As the block returns them.
    enum class Outcome { Added = 0, Updated = 1, CodeTaken = 2, NoPrice = 3 };
    static constexpr int kRows = 64;

    // fields: the mapped article fields, CODIGO among them. update: an existing code updates the
    // fields its row gives. priceRequired: a new article without its PRECIO_VTA is refused.
    ImportBatch(const QSqlDatabase &db, QList<const articles::Field *> fields, bool update,
                bool priceRequired);

    // One row, its values in the order of fields: a text as QString, a category as int, an
    // amount in its smallest units as qint64 (cents, hundredths of a rate, thousandths of a
    // quantity); null where the row gives none.
    void add(const QVariantList &values);
    bool isFull() const { return m_rows == kRows; }
    bool isEmpty() const { return m_rows == 0; }
    // Writes the rows added since the last flush, in the caller's transaction, and returns the
    // outcome of each in order. Throws DbError.
    QList<Outcome> flush();

private:
    // The position of a row's first parameter, its code.
    int codeParam(int row) const;

    QList<const articles::Field *> m_fields;
    QVariantList m_defaults;
    QSqlQuery m_block;
    int m_rows = 0;
};
