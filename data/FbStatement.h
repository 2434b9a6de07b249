#pragma once

#include <QString>
#include <QVariantList>

#include <ibase.h>

#include <vector>

// A statement of the client library itself, prepared once on an attachment and run many times
// (the Qt driver ties a prepared statement to the transaction it was prepared in). For the
// attachments that keep their statements: the quick reads and the blocks that store a sale.
namespace fb {

// An XSQLDA with room for n columns, and the buffers its columns point into.
struct Descriptor
{
    explicit Descriptor(short n);
    XSQLDA *da() { return reinterpret_cast<XSQLDA *>(bytes.data()); }
    std::vector<char> bytes;
    std::vector<std::vector<char>> data;
    std::vector<short> nulls;
};

struct Statement
{
    isc_stmt_handle handle = 0;
    Descriptor in{1};
    Descriptor out{1};
    // Each parameter's character set as described (none for a parameter that is not text): a
    // value bound as text keeps the column's.
    std::vector<short> charsets;
};

// Prepares text on the attachment, its columns given buffers; false with status set on failure
// (s.handle may then need freeing).
bool prepare(ISC_STATUS *status, isc_db_handle *db, isc_tr_handle *tr, Statement &s,
             const QString &text);
// Binds the values of the statement's "?" parameters: QString as text, integers as such, NULL
// as an invalid QVariant, any other value (a double, a date, a time) as its text, which the
// engine converts to the parameter's type exactly. Throws DbError when the count differs.
void bind(Statement &s, const QVariantList &params);
// The current row of the statement's output: int or qint64, QString (CHAR without its trailing
// blanks), double, or for a scaled NUMERIC its exact decimal text ("12.50"); NULL as an invalid
// QVariant.
QVariantList row(Statement &s);

} // namespace fb
