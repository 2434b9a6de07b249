#include "ImportBatch.h"

#include "Decimal.h"
#include "Sql.h"

#include <QSqlError>

namespace {

using articles::Field;

// A parameter of the block holding a field's value: amounts as whole smallest units, which the
// block divides exactly into the column's NUMERIC.
QString paramType(const Field &f)
{
    switch (f.kind) {
    case Field::Text:
        return QStringLiteral("VARCHAR(%1)").arg(f.maxLength);
    case Field::Rubro:
        return QStringLiteral("INTEGER");
    case Field::Money:
    case Field::Rate:
    case Field::Quantity:
        break;
    }
    return QStringLiteral("BIGINT");
}

QString valueOf(const Field &f, const QString &param)
{
    switch (f.kind) {
    case Field::Money:
    case Field::Rate:
        return QStringLiteral("(:%1 / 100.00)").arg(param);
    case Field::Quantity:
        return QStringLiteral("(:%1 / 1000.000)").arg(param);
    case Field::Text:
    case Field::Rubro:
        break;
    }
    return u':' + param;
}

// The value of a field nobody gave, as the block's parameter takes it.
QVariant defaultUnits(const Field &f)
{
    const QVariant v = articles::defaultValue(f.column);
    switch (f.kind) {
    case Field::Money:
    case Field::Rate:
        return Money::fromDouble(v.toDouble()).units();
    case Field::Quantity:
        return Quantity::fromDouble(v.toDouble()).units();
    case Field::Text:
    case Field::Rubro:
        break;
    }
    return v;
}

const Field *codeField()
{
    return articles::field(QStringLiteral("CODIGO"));
}

// The block's text: a constant shape made of the article fields' names only, never of what a
// file holds. Parameters: the defaults Dn of every field but the code, then for each row its code
// Cr and its mapped values Vr_n. Returns the rows not simply added: N the row, R its outcome.
QString blockText(const QList<const Field *> &mapped, bool update, bool priceRequired)
{
    const QList<Field> &all = articles::fields();
    QStringList params;
    for (int i = 0; i < all.size(); ++i) {
        if (&all[i] != codeField())
            params << QStringLiteral("D%1 %2 = ?").arg(i).arg(paramType(all[i]));
    }
    const auto fieldIndex = [&](const Field *f) { return int(f - all.constData()); };
    QString body;
    for (int r = 0; r < ImportBatch::kRows; ++r) {
        const QString code = QStringLiteral("C%1").arg(r);
        params << code + u' ' + paramType(*codeField()) + QStringLiteral(" = ?");
        const auto v = [&](const Field *f) {
            return QStringLiteral("V%1_%2").arg(r).arg(fieldIndex(f));
        };
        QStringList sets;
        QString price;
        for (const Field *f : mapped) {
            if (f == codeField())
                continue;
            params << v(f) + u' ' + paramType(*f) + QStringLiteral(" = ?");
            sets << QStringLiteral("%1 = COALESCE(%2, %1)").arg(f->column, valueOf(*f, v(f)));
            if (f->column == QLatin1String("PRECIO_VTA"))
                price = v(f);
        }
        QStringList columns{QStringLiteral("CODIGO")};
        QStringList values{u':' + code};
        for (const Field &f : all) {
            if (&f == codeField())
                continue;
            columns << f.column;
            const QString given = valueOf(f, QStringLiteral("D%1").arg(fieldIndex(&f)));
            values << (mapped.contains(&f)
                           ? QStringLiteral("COALESCE(%1, %2)").arg(valueOf(f, v(&f)), given)
                           : given);
        }
        body += QStringLiteral("IF (:%1 IS NOT NULL) THEN BEGIN N = %2; R = 0; ").arg(code).arg(r);
        if (update && !sets.isEmpty())
            body += QStringLiteral("UPDATE ARTICULOS SET %1 WHERE CODIGO = :%2; "
                                   "IF (ROW_COUNT > 0) THEN R = 1; ELSE ")
                        .arg(sets.join(QStringLiteral(", ")), code);
        else if (update)
            body += QStringLiteral("IF (EXISTS (SELECT 1 FROM ARTICULOS WHERE CODIGO = :%1)) "
                                   "THEN R = 1; ELSE ")
                        .arg(code);
        if (priceRequired && !price.isEmpty())
            body += QStringLiteral("IF (:%1 IS NULL) THEN R = %2; ELSE ")
                        .arg(price, update ? QStringLiteral("3")
                                           : QStringLiteral("IIF(EXISTS (SELECT 1 FROM ARTICULOS "
                                                            "WHERE CODIGO = :%1), 2, 3)")
                                                 .arg(code));
        body += QStringLiteral("BEGIN INSERT INTO ARTICULOS (ID, %1) VALUES (0, %2); "
                               "WHEN GDSCODE NO_DUP, GDSCODE UNIQUE_KEY_VIOLATION DO R = 2; END "
                               "IF (R > 0) THEN SUSPEND; END ")
                    .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    }
    return QStringLiteral("EXECUTE BLOCK (%1) RETURNS (N SMALLINT, R SMALLINT) AS BEGIN %2END")
        .arg(params.join(QStringLiteral(", ")), body);
}

} // namespace

ImportBatch::ImportBatch(const QSqlDatabase &db, QList<const articles::Field *> fields, bool update,
                         bool priceRequired)
    : m_fields(std::move(fields))
    , m_block(sql::prepare(db, blockText(m_fields, update, priceRequired)))
{
    int p = 0;
    for (const Field &f : articles::fields()) {
        if (&f != codeField())
            m_block.bindValue(p++, defaultUnits(f));
    }
    // Every parameter bound: the driver leaves one it was never given unset, not NULL.
    for (int i = 0; i < kRows * m_fields.size(); ++i)
        m_block.bindValue(p++, QVariant());
}

int ImportBatch::codeParam(int row) const
{
    // After the defaults of every field but the code come the rows, code first.
    return int(articles::fields().size() - 1 + row * m_fields.size());
}

void ImportBatch::add(const QVariantList &values)
{
    int p = codeParam(m_rows);
    m_block.bindValue(p++, values.value(m_fields.indexOf(codeField())));
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i] != codeField())
            m_block.bindValue(p++, values.value(i));
    }
    ++m_rows;
}

QList<ImportBatch::Outcome> ImportBatch::flush()
{
    QList<Outcome> outcomes(m_rows, Outcome::Added);
    if (m_rows == 0)
        return outcomes;
    // The rows left over from a fuller batch are not written.
    for (int r = m_rows; r < kRows; ++r)
        m_block.bindValue(codeParam(r), QVariant());
    m_rows = 0;
    sql::exec(m_block);
    // The block runs as its rows are fetched: its errors come from next().
    while (m_block.next()) {
        const int r = m_block.value(0).toInt();
        outcomes[r] = Outcome(m_block.value(1).toInt());
    }
    if (m_block.lastError().isValid()) {
        const QSqlError error = m_block.lastError();
        m_block.finish();
        throw DbError(QStringLiteral("Error en la base de datos."), error);
    }
    m_block.finish();
    return outcomes;
}
