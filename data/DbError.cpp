#include "DbError.h"

DbError::DbError(QString message, const QSqlError &cause)
    : std::runtime_error(message.toStdString())
    , m_message(std::move(message))
    , m_dbText(cause.isValid() ? cause.text().trimmed() : QString())
{
}

DbError::DbError(QString message, const DbError &cause)
    : std::runtime_error(message.toStdString())
    , m_message(std::move(message))
    , m_dbText(cause.m_dbText)
{
}

QString DbError::fullText() const
{
    if (m_dbText.isEmpty())
        return m_message;
    return m_message + QStringLiteral("\n\n") + m_dbText;
}

bool DbError::isUpdateConflict() const
{
    return m_dbText.contains(QLatin1String("update conflicts with concurrent update"), Qt::CaseInsensitive)
        || m_dbText.contains(QLatin1String("deadlock"), Qt::CaseInsensitive);
}

bool DbError::isDiskFull() const
{
    return m_dbText.contains(QLatin1String("No space left on device"), Qt::CaseInsensitive)
        || m_dbText.contains(QLatin1String("Disk quota exceeded"), Qt::CaseInsensitive);
}
