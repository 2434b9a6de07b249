#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

// An attachment of its own for the reads that must be quick, such as finding the article of a
// scanned code. Its statements are prepared once and run in one read-only READ COMMITTED
// transaction that stays open: Firebird counts such a transaction committed from its start, so
// it holds back no garbage collection and sees every commit of every register at once; and it
// costs no disk write, where a transaction for each read writes the transaction pages to disk
// (with forced writes, a few milliseconds each time).
//
// It attaches to the database the connection db names, at the first read after that changes.
// Any failure detaches it and throws DbError; the next read attaches again. Values come back as
// int or qint64, QString (CHAR without its trailing blanks), double, or, for a scaled NUMERIC,
// its exact decimal text ("12.50"); NULL as an invalid QVariant.
class ReadingConnection
{
public:
    explicit ReadingConnection(QSqlDatabase db);
    ~ReadingConnection();
    Q_DISABLE_COPY(ReadingConnection)

    // The first row of the statement run with the values of its "?" parameters (QString or
    // integers), or nothing when it finds no row.
    std::optional<QVariantList> firstRow(const QString &statement, const QVariantList &params);

private:
    struct Attachment;
    QSqlDatabase m_db;
    std::unique_ptr<Attachment> m_attachment;
};
