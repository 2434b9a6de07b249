#pragma once

#include <QSqlError>
#include <QString>

#include <stdexcept>

// A failed database action: a Spanish sentence for the user, with the database's own text.
class DbError : public std::runtime_error
{
public:
    DbError(QString message, const QSqlError &cause = {});
    // Another sentence for the same failure: the database's text stays.
    DbError(QString message, const DbError &cause);

    const QString &message() const { return m_message; }
    const QString &databaseText() const { return m_dbText; }
    // What a message box shows: the sentence, then the database's text when there is one.
    QString fullText() const;
    // Another connection changed the same row first; the whole action may be tried again.
    bool isUpdateConflict() const;
    // The disk that holds the database has no room left.
    bool isDiskFull() const;

private:
    QString m_message;
    QString m_dbText;
};
