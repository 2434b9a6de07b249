/*
 * Defines the article fields that can be typed or imported, plus the conversions, code checks and
 * SQL shared by every way of storing an article. fields() is the one ordered list; field(),
 * insert() and update() walk it, so column names in SQL statements always come from it. toStored
 * turns a typed or read value into a double holding an exact number of cents or thousandths, and
 * insert fills any column not given from defaultValue. The code checks cover both an early lookup
 * (idByCode) and the case where the unique index refuses a duplicate at insert time
 * (isRepeatedCode). The database functions report failures by throwing DbError from sql::exec.
 */
#include "ArticleFields.h"

#include "Decimal.h"
#include "Sql.h"

namespace articles {

const QList<Field> &fields()
{
    // A function-local static built once on first use; field() returns pointers into it that stay
    // valid for the life of the program. maxLength is 0 for the number kinds. For ID_RUBRO, 40 is
    // the length to which the import cuts a category name.
    static const QList<Field> list{
        {QStringLiteral("CODIGO"), Field::Text, kCodigoMax, QStringLiteral("CODIGO")},
        {QStringLiteral("COD_EXTRA"), Field::Text, 15, QStringLiteral("CODIGO EXTRA")},
        {QStringLiteral("DESCRIPCION"), Field::Text, kDescripcionMax,
         QStringLiteral("DESCRIPCION")},
        {QStringLiteral("ID_RUBRO"), Field::Rubro, 40, QStringLiteral("RUBRO")},
        {QStringLiteral("COSTO"), Field::Money, 0, QStringLiteral("COSTO")},
        {QStringLiteral("PRECIO_VTA"), Field::Money, 0, QStringLiteral("Precio de venta")},
        {QStringLiteral("PRECIO_VTA_2"), Field::Money, 0, QStringLiteral("Precio de venta 2")},
        {QStringLiteral("IVA"), Field::Rate, 0, QStringLiteral("IVA")},
        {QStringLiteral("CANTIDAD_C"), Field::Quantity, 0, QStringLiteral("CANTIDAD COMPRADA")},
        {QStringLiteral("CANTIDAD_V"), Field::Quantity, 0, QStringLiteral("CANTIDAD VENDIDAS")},
    };
    return list;
}

const Field *field(const QString &column)
{
    // A linear, case-sensitive search. An unknown column gives nullptr, which the import uses to
    // reject a settings entry.
    for (const Field &f : fields()) {
        if (f.column == column)
            return &f;
    }
    return nullptr;
}

QVariant defaultValue(const QString &column)
{
    // A column missing from this map, such as CODIGO or DESCRIPCION, yields an invalid QVariant,
    // which Qt binds as NULL.
    static const QVariantMap defaults{
        {QStringLiteral("COD_EXTRA"), QStringLiteral("0")},
        {QStringLiteral("COSTO"), 0.0},
        {QStringLiteral("PRECIO_VTA"), 0.0},
        {QStringLiteral("PRECIO_VTA_2"), 0.0},
        {QStringLiteral("IVA"), 21.0},
        {QStringLiteral("CANTIDAD_C"), 1.0},
        {QStringLiteral("CANTIDAD_V"), 0.0},
        {QStringLiteral("ID_RUBRO"), kRubroVarios},
    };
    return defaults.value(column);
}

namespace {

// "ID + 0": sorting the few rows of the code, instead of walking the whole primary key in order
// (which Firebird prefers for a plain ORDER BY ID, and which grows with the table).
const QString kFindCode = QStringLiteral(
    "SELECT FIRST 1 ID FROM ARTICULOS WHERE CODIGO = :c AND ID <> :e ORDER BY ID + 0");
// The named parameters match the field columns, so insert can bind each one as ':' plus its
// column. RETURNING ID hands back the stored id, which insert reads with q.next().
const QString kInsert = QStringLiteral(
    "INSERT INTO ARTICULOS (ID, CODIGO, COD_EXTRA, DESCRIPCION, ID_RUBRO, COSTO, PRECIO_VTA, "
    "PRECIO_VTA_2, "
    "IVA, CANTIDAD_C, CANTIDAD_V) VALUES (0, :CODIGO, :COD_EXTRA, :DESCRIPCION, :ID_RUBRO, :COSTO, "
    ":PRECIO_VTA, :PRECIO_VTA_2, :IVA, :CANTIDAD_C, :CANTIDAD_V) RETURNING ID");

QLocale localeFor(QChar decimalSeparator)
{
    // A comma selects the Argentine Spanish locale, whose decimal separator is a comma; any other
    // character selects the C locale.
    return decimalSeparator == u',' ? QLocale(QLocale::Spanish, QLocale::Argentina) : QLocale::c();
}

// The value in whole units of its scale (cents, or thousandths for a quantity), or nullopt when it
// has more decimals than that or is no number.
std::optional<qint64> smallestUnits(const QVariant &value, QChar decimalSeparator, int scale)
{
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong) {
        const double v = value.toDouble();
        const double unit = scale == Quantity::scale ? Quantity::unit : Money::unit;
        // Example with cents: 12.34 times 100 is 1234.0000000001, which lies within the tolerance
        // and gives 1234. In contrast, 12.345 gives 1234.5, which is off by 0.5 and returns
        // nullopt. The tolerance grows with the value to absorb binary rounding error in large
        // numbers.
        const qint64 units = qRound64(v * unit);
        // A number read from a file must be exact to the unit, not merely rounded to it.
        if (qAbs(v * unit - double(units)) > 1e-6 * qMax(1.0, qAbs(v)))
            return std::nullopt;
        return units;
    }
    // Text is left to Money::parse or Quantity::parse with the chosen locale, and their refusal
    // becomes nullopt.
    const QString text = value.toString().trimmed();
    const QLocale locale = localeFor(decimalSeparator);
    if (scale == Quantity::scale) {
        const auto q = Quantity::parse(text, locale);
        return q ? std::optional<qint64>(q->units()) : std::nullopt;
    }
    const auto m = Money::parse(text, locale);
    return m ? std::optional<qint64>(m->units()) : std::nullopt;
}

} // namespace

std::optional<QVariant> toStored(const Field &f, const QVariant &value, QChar decimalSeparator,
                                 QString *why)
{
    // Text and category values are not checked here: null stays null and anything else becomes its
    // string. Length checks are left to the callers.
    if (f.kind == Field::Text || f.kind == Field::Rubro)
        return value.isNull() ? QVariant() : QVariant(value.toString());
    // An absent or blank number gives a null value instead of a refusal.
    if (value.isNull()
        || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
        return QVariant();
    // Quantities bought and sold are kept to the gram.
    const bool quantity = f.kind == Field::Quantity;
    const int scale = quantity ? Quantity::scale : Money::scale;
    const auto units = smallestUnits(value, decimalSeparator, scale);
    if (!units) {
        const QString decimals = quantity ? QStringLiteral("tres") : QStringLiteral("dos");
        *why = QStringLiteral("«%1» no es un número con %2 decimales como máximo")
                   .arg(value.toString(), decimals);
        return std::nullopt;
    }
    // Negative values are refused for money and rates but allowed for quantities.
    if (*units < 0 && !quantity) {
        *why = QStringLiteral("«%1» es negativo").arg(value.toString());
        return std::nullopt;
    }
    // A rate uses the money scale, so IVA 21 becomes 2100 units, within the 9999 limit.
    const qint64 limit = f.kind == Field::Rate ? 9999
                         : quantity            ? money::maxQuantity.units()
                                               : money::maxStorable.units();
    if (qAbs(*units) > limit) {
        *why = QStringLiteral("«%1» es demasiado grande").arg(value.toString());
        return std::nullopt;
    }
    // The units are turned back into a double through fromUnits, so "12,3" is bound as the double
    // for exactly 1230 cents.
    return QVariant(quantity ? Quantity::fromUnits(*units).toDouble()
                             : Money::fromUnits(*units).toDouble());
}

bool isRepeatedCode(const DbError &e)
{
    // The duplicate is recognised by the unique index's name appearing in the database's message
    // text.
    return e.databaseText().contains(QLatin1String("IDX_ARTICULOS_CODIGO"));
}

QString codeRefusal(const QString &code)
{
    // The checks run in order, so an empty code is reported before a long one. Leading blanks are
    // accepted; only trailing blanks are refused.
    if (code.trimmed().isEmpty())
        return QStringLiteral("Ingrese el código del artículo.");
    if (code.size() > kCodigoMax)
        return QStringLiteral("El código «%1» tiene más de %2 caracteres.")
            .arg(code)
            .arg(kCodigoMax);
    if (code.endsWith(u' '))
        return QStringLiteral("El código «%1» termina en blancos.").arg(code);
    return {};
}

QString codeTakenReason(const QString &code)
{
    return QStringLiteral("ya existe un artículo con el código «%1»").arg(code);
}

QString codeTaken(const QString &code)
{
    const QString reason = codeTakenReason(code);
    // Capitalises the first letter and adds a period: "ya existe un artículo…" becomes "Ya existe
    // un artículo….".
    return reason.first(1).toUpper() + reason.mid(1) + u'.';
}

int idByCode(const QSqlDatabase &db, const QString &code, int exceptId)
{
    QSqlQuery q = sql::prepare(db, kFindCode);
    q.bindValue(QStringLiteral(":c"), code);
    // Passing the id of the article being edited stops it from matching its own code.
    q.bindValue(QStringLiteral(":e"), exceptId);
    sql::exec(q);
    return q.next() ? q.value(0).toInt() : 0;
}

int rubroByName(const QSqlDatabase &db, const QString &name, bool create)
{
    // When several categories share the name, ORDER BY ID picks the one with the lowest id.
    QSqlQuery q = sql::prepare(
        db, QStringLiteral("SELECT FIRST 1 ID FROM RUBRO WHERE RUBRO = :r ORDER BY ID"));
    q.bindValue(QStringLiteral(":r"), name);
    sql::exec(q);
    if (q.next())
        return q.value(0).toInt();
    if (!create)
        return 0;
    QSqlQuery ins = sql::prepare(
        db, QStringLiteral("INSERT INTO RUBRO (ID, RUBRO) VALUES (0, :r) RETURNING ID"));
    ins.bindValue(QStringLiteral(":r"), name);
    sql::exec(ins);
    return ins.next() ? ins.value(0).toInt() : 0;
}

int insert(const QSqlDatabase &db, const QVariantMap &values)
{
    QSqlQuery q = sql::prepare(db, kInsert);
    // Every field's parameter gets bound, either from values or from defaultValue, so no
    // placeholder in kInsert is left unbound.
    for (const Field &f : fields()) {
        const auto it = values.find(f.column);
        q.bindValue(u':' + f.column, it != values.end() ? *it : defaultValue(f.column));
    }
    try {
        sql::exec(q);
    } catch (const DbError &e) {
        // Only the code's unique index is turned into 0; any other database error propagates to
        // the caller.
        if (isRepeatedCode(e))
            return 0;
        throw;
    }
    return q.next() ? q.value(0).toInt() : 0;
}

void update(const QSqlDatabase &db, int id, const QVariantMap &values)
{
    // Only the columns present in values go into SET, so all other columns of the article keep
    // their stored values.
    QStringList sets;
    for (const Field &f : fields()) {
        if (values.contains(f.column))
            sets << f.column + QStringLiteral(" = :") + f.column;
    }
    // With no known column given, no statement runs at all.
    if (sets.isEmpty())
        return;
    // Column names come from the fixed field list, never from the file.
    QSqlQuery q = sql::prepare(db, QStringLiteral("UPDATE ARTICULOS SET %1 WHERE ID = :id")
                                       .arg(sets.join(QStringLiteral(", "))));
    // Parameters are bound by the same test that built the SET list, so every placeholder gets
    // exactly one value.
    for (const Field &f : fields()) {
        if (values.contains(f.column))
            q.bindValue(u':' + f.column, values.value(f.column));
    }
    q.bindValue(QStringLiteral(":id"), id);
    sql::exec(q);
}

} // namespace articles
