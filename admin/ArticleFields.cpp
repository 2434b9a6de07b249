#include "ArticleFields.h"

#include "Decimal.h"
#include "Sql.h"

namespace articles {

const QList<Field> &fields()
{
    static const QList<Field> list{
        {QStringLiteral("CODIGO"), Field::Text, kCodigoMax},
        {QStringLiteral("COD_EXTRA"), Field::Text, 15},
        {QStringLiteral("DESCRIPCION"), Field::Text, kDescripcionMax},
        {QStringLiteral("ID_RUBRO"), Field::Rubro, 40},
        {QStringLiteral("COSTO"), Field::Money, 0},
        {QStringLiteral("PRECIO_VTA"), Field::Money, 0},
        {QStringLiteral("PRECIO_VTA_2"), Field::Money, 0},
        {QStringLiteral("IVA"), Field::Rate, 0},
        {QStringLiteral("CANTIDAD_C"), Field::Quantity, 0},
        {QStringLiteral("CANTIDAD_V"), Field::Quantity, 0},
    };
    return list;
}

const Field *field(const QString &column)
{
    for (const Field &f : fields()) {
        if (f.column == column)
            return &f;
    }
    return nullptr;
}

QVariant defaultValue(const QString &column)
{
    static const QVariantMap defaults{
        {QStringLiteral("COD_EXTRA"), QStringLiteral("0")}, {QStringLiteral("COSTO"), 0.0},
        {QStringLiteral("PRECIO_VTA"), 0.0},                 {QStringLiteral("PRECIO_VTA_2"), 0.0},
        {QStringLiteral("IVA"), 21.0},                       {QStringLiteral("CANTIDAD_C"), 1.0},
        {QStringLiteral("CANTIDAD_V"), 0.0},                 {QStringLiteral("ID_RUBRO"), kRubroVarios},
    };
    return defaults.value(column);
}

namespace {

// "ID + 0": sorting the few rows of the code, instead of walking the whole primary key in order
// (which Firebird prefers for a plain ORDER BY ID, and which grows with the table).
const QString kFindCode = QStringLiteral(
    "SELECT FIRST 1 ID FROM ARTICULOS WHERE CODIGO = :c AND ID <> :e ORDER BY ID + 0");
const QString kInsert = QStringLiteral(
    "INSERT INTO ARTICULOS (ID, CODIGO, COD_EXTRA, DESCRIPCION, ID_RUBRO, COSTO, PRECIO_VTA, PRECIO_VTA_2, "
    "IVA, CANTIDAD_C, CANTIDAD_V) VALUES (0, :CODIGO, :COD_EXTRA, :DESCRIPCION, :ID_RUBRO, :COSTO, "
    ":PRECIO_VTA, :PRECIO_VTA_2, :IVA, :CANTIDAD_C, :CANTIDAD_V) RETURNING ID");

int findCode(QSqlQuery &q, const QString &code, int exceptId)
{
    q.bindValue(QStringLiteral(":c"), code);
    q.bindValue(QStringLiteral(":e"), exceptId);
    sql::exec(q);
    const int id = q.next() ? q.value(0).toInt() : 0;
    q.finish();
    return id;
}

QLocale localeFor(QChar decimalSeparator)
{
    return decimalSeparator == u',' ? QLocale(QLocale::Spanish, QLocale::Argentina) : QLocale::c();
}

// Whole hundredths of the value, or nullopt when it has more than two decimals or is no number.
std::optional<qint64> hundredths(const QVariant &value, QChar decimalSeparator)
{
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong) {
        const double v = value.toDouble();
        const qint64 units = qRound64(v * 100);
        // A number read from a file must be exact to the cent, not merely rounded to it.
        if (qAbs(v * 100 - double(units)) > 1e-6 * qMax(1.0, qAbs(v)))
            return std::nullopt;
        return units;
    }
    const auto d = Money::parse(value.toString().trimmed(), localeFor(decimalSeparator));
    if (!d)
        return std::nullopt;
    return d->units();
}

} // namespace

std::optional<QVariant> toStored(const Field &f, const QVariant &value, QChar decimalSeparator,
                                 QString *why)
{
    if (f.kind == Field::Text || f.kind == Field::Rubro)
        return value.isNull() ? QVariant() : QVariant(value.toString());
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
        return QVariant();
    const auto units = hundredths(value, decimalSeparator);
    if (!units) {
        *why = QStringLiteral("«%1» no es un número con dos decimales como máximo")
                   .arg(value.toString());
        return std::nullopt;
    }
    if (*units < 0 && f.kind != Field::Quantity) {
        *why = QStringLiteral("«%1» es negativo").arg(value.toString());
        return std::nullopt;
    }
    const qint64 limit = f.kind == Field::Rate ? 9999 : money::maxStorable.units();
    if (qAbs(*units) > limit) {
        *why = QStringLiteral("«%1» es demasiado grande").arg(value.toString());
        return std::nullopt;
    }
    return QVariant(double(*units) / 100.0);
}

QString codeRefusal(const QString &code)
{
    if (code.trimmed().isEmpty())
        return QStringLiteral("Ingrese el código del artículo.");
    if (code.size() > kCodigoMax)
        return QStringLiteral("El código «%1» tiene más de %2 caracteres.").arg(code).arg(kCodigoMax);
    if (code.endsWith(u' '))
        return QStringLiteral("El código «%1» termina en blancos.").arg(code);
    return {};
}

int idByCode(const QSqlDatabase &db, const QString &code, int exceptId)
{
    QSqlQuery q = sql::prepare(db, kFindCode);
    return findCode(q, code, exceptId);
}

int rubroByName(const QSqlDatabase &db, const QString &name, bool create)
{
    QSqlQuery q = sql::prepare(db, QStringLiteral("SELECT FIRST 1 ID FROM RUBRO WHERE RUBRO = :r ORDER BY ID"));
    q.bindValue(QStringLiteral(":r"), name);
    sql::exec(q);
    if (q.next())
        return q.value(0).toInt();
    if (!create)
        return 0;
    QSqlQuery ins = sql::prepare(db, QStringLiteral("INSERT INTO RUBRO (ID, RUBRO) VALUES (0, :r) RETURNING ID"));
    ins.bindValue(QStringLiteral(":r"), name);
    sql::exec(ins);
    return ins.next() ? ins.value(0).toInt() : 0;
}

int insert(const QSqlDatabase &db, const QVariantMap &values)
{
    return Statements(db).insert(values);
}

Statements::Statements(const QSqlDatabase &db)
    : m_find(sql::prepare(db, kFindCode))
    , m_insert(sql::prepare(db, kInsert))
{
}

int Statements::idByCode(const QString &code)
{
    return findCode(m_find, code, 0);
}

int Statements::insert(const QVariantMap &values)
{
    for (const Field &f : fields()) {
        const auto it = values.find(f.column);
        m_insert.bindValue(u':' + f.column, it != values.end() ? *it : defaultValue(f.column));
    }
    sql::exec(m_insert);
    const int id = m_insert.next() ? m_insert.value(0).toInt() : 0;
    m_insert.finish();
    return id;
}

void update(const QSqlDatabase &db, int id, const QVariantMap &values)
{
    QStringList sets;
    for (const Field &f : fields()) {
        if (values.contains(f.column))
            sets << f.column + QStringLiteral(" = :") + f.column;
    }
    if (sets.isEmpty())
        return;
    // Column names come from the fixed field list, never from the file.
    QSqlQuery q = sql::prepare(db, QStringLiteral("UPDATE ARTICULOS SET %1 WHERE ID = :id")
                                       .arg(sets.join(QStringLiteral(", "))));
    for (const Field &f : fields()) {
        if (values.contains(f.column))
            q.bindValue(u':' + f.column, values.value(f.column));
    }
    q.bindValue(QStringLiteral(":id"), id);
    sql::exec(q);
}

} // namespace articles
