#include "ExecuteBlock.h"

#include "Sql.h"

#include <QSqlError>

namespace sql {

QString ExecuteBlock::param(const QString &column, const QVariant &value)
{
    const QString name = QStringLiteral("P%1").arg(m_params.size());
    m_params << name + QStringLiteral(" TYPE OF COLUMN ") + column + QStringLiteral(" = ?");
    m_values << value;
    return u':' + name;
}

void ExecuteBlock::declare(const QString &variable)
{
    m_variables << variable;
}

void ExecuteBlock::returns(const QString &columns)
{
    m_returns = columns;
}

void ExecuteBlock::add(const QString &statement)
{
    m_body << statement + u';';
}

void ExecuteBlock::beginIf(const QString &condition)
{
    m_body << QStringLiteral("IF (") + condition + QStringLiteral(") THEN BEGIN");
}

void ExecuteBlock::endIf()
{
    m_body << QStringLiteral("END");
}

QString ExecuteBlock::text() const
{
    QString t = QStringLiteral("EXECUTE BLOCK");
    if (!m_params.isEmpty())
        t += QStringLiteral(" (") + m_params.join(QStringLiteral(", ")) + u')';
    if (!m_returns.isEmpty())
        t += QStringLiteral(" RETURNS (") + m_returns + u')';
    t += QStringLiteral(" AS\n");
    for (const QString &v : m_variables)
        t += QStringLiteral("DECLARE ") + v + QStringLiteral(";\n");
    t += QStringLiteral("BEGIN\n");
    for (const QString &s : m_body)
        t += s + u'\n';
    if (!m_returns.isEmpty())
        t += QStringLiteral("SUSPEND;\n");
    return t + QStringLiteral("END");
}

QSqlQuery ExecuteBlock::run(const QSqlDatabase &db) const
{
    QSqlQuery q = prepare(db, text());
    for (const QVariant &v : m_values)
        q.addBindValue(v);
    exec(q);
    // A block that returns a row runs its statements while the row is fetched: their errors
    // (a refused row, a conflict with another register) come from next().
    if (!m_returns.isEmpty() && !q.next()) {
        if (q.lastError().isValid())
            throw DbError(QStringLiteral("Error en la base de datos."), q.lastError());
        throw DbError(QStringLiteral("La base de datos no devolvió el resultado de la operación."));
    }
    return q;
}

} // namespace sql
