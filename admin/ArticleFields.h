#pragma once

#include "DbError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>

// What every way of storing an article shares (the articles window, the quick add, the import):
// its fields, how a typed or read value becomes a stored one, the values of fields nobody gave,
// and the rules that keep the counter working (a code is unique, short enough, never empty).
namespace articles {

struct Field
{
    enum Kind { Text, Money, Rate, Quantity, Rubro };
    QString column;
    Kind kind;
    int maxLength;   // texts only
    QString caption; // what the articles window calls it, in its labels and messages
};

// Every field a person or an import may give, in the order the window shows them.
const QList<Field> &fields();
const Field *field(const QString &column);

inline constexpr int kCodigoMax = 15;
inline constexpr int kDescripcionMax = 60;
inline constexpr int kRubroVarios = 1;

// The value of a field nobody gave: cost 0, list-2 price 0, VAT 21, bought 1, sold 0,
// category 1, extra code "0".
QVariant defaultValue(const QString &column);

// A number field's text or number as the value to bind (exact: whole cents, or thousandths for
// a quantity, bound as double), or nullopt with the reason in *why. decimalSeparator is ',' or
// '.'; the point is also taken.
// Texts are returned as they are; an empty value stays empty.
std::optional<QVariant> toStored(const Field &f, const QVariant &value, QChar decimalSeparator,
                                 QString *why);

// Whether the database refused a second article with the same code: another register stored it
// after this one looked (the code's unique index, made by schema.sql).
bool isRepeatedCode(const DbError &e);

// The Spanish reason a code cannot be stored, or an empty text.
QString codeRefusal(const QString &code);
// Why a code cannot be stored when another article has it: as a row's reason in an import
// ("ya existe..."), and as a message of its own ("Ya existe...").
QString codeTakenReason(const QString &code);
QString codeTaken(const QString &code);
// The article with this code (the CHAR padding ignored), other than exceptId; 0 when none.
// Throws DbError.
int idByCode(const QSqlDatabase &db, const QString &code, int exceptId = 0);
// The category named name exactly; created when create is set and there is none. 0 when none.
// Throws DbError.
int rubroByName(const QSqlDatabase &db, const QString &name, bool create);

// Inserts one article: values by column (missing ones take defaultValue), already converted by
// toStored. Returns the new ID, or 0 when another register stored the same code after the caller
// looked for it (nothing is stored; the caller's transaction goes on). Throws DbError. Runs
// inside the caller's transaction.
int insert(const QSqlDatabase &db, const QVariantMap &values);

// Sets the given columns of article id. Throws DbError.
void update(const QSqlDatabase &db, int id, const QVariantMap &values);

} // namespace articles
