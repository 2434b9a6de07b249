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
    // What the user is shown: the sentence, then what to do about the engine's failure, in
    // Spanish (advice()). The engine's own text, in English, goes to the program's log instead.
    QString fullText() const;
    // The sentence with the engine's text, for the log and the tools' output.
    QString technicalText() const;
    // Another connection changed the same row first; the whole action may be tried again.
    bool isUpdateConflict() const;
    // The disk that holds the database has no room left.
    bool isDiskFull() const;
    // The server, or the network to it, did not answer.
    bool isUnreachable() const;

    // What an engine's failure means for the shop and what to do, as one Spanish sentence;
    // empty for no text. An exception raised by the schema's triggers speaks for itself.
    static QString advice(const QString &databaseText);

private:
    QString m_message;
    QString m_dbText;
};
