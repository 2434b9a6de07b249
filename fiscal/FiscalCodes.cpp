/*
 * Holds the authority's code tables as function-local statics, with lookups over them. It looks up
 * receiver conditions and document kinds by id, maps VAT rates to their Iva Id and converts the
 * shop's condition to and from its name. It also writes the point of sale and number as printed
 * and reads them back. findReceiverCondition, findReceiverDocument, ivaId and
 * shopConditionFromName give nullptr or nothing for an unknown key.
 */
#include "FiscalCodes.h"

#include <algorithm>

namespace fiscalCodes {

const QList<ReceiverCondition> &receiverConditions()
{
    static const QList<ReceiverCondition> table{
        {1, QStringLiteral("IVA Responsable Inscripto"), true},
        {4, QStringLiteral("IVA Sujeto Exento"), false},
        {5, QStringLiteral("Consumidor Final"), false},
        {6, QStringLiteral("Responsable Monotributo"), true},
        {7, QStringLiteral("Sujeto No Categorizado"), false},
        {8, QStringLiteral("Proveedor del Exterior"), false},
        {9, QStringLiteral("Cliente del Exterior"), false},
        {10, QStringLiteral("IVA Liberado (Ley 19.640)"), false},
        {13, QStringLiteral("Monotributista Social"), true},
        {15, QStringLiteral("IVA No Alcanzado"), false},
        {16, QStringLiteral("Monotributo Trabajador Independiente Promovido"), true},
    };
    return table;
}

const ReceiverCondition *findReceiverCondition(int id)
{
    const auto &table = receiverConditions();
    const auto row = std::ranges::find(table, id, &ReceiverCondition::id);
    return row == table.end() ? nullptr : &*row;
}

const QList<ReceiverDocument> &receiverDocuments()
{
    static const QList<ReceiverDocument> table{
        {docCuit, QStringLiteral("CUIT")},
        {docCuil, QStringLiteral("CUIL")},
        {docDni, QStringLiteral("DNI")},
        {docNone, QStringLiteral("Sin identificar")},
    };
    return table;
}

const ReceiverDocument *findReceiverDocument(int docTipo)
{
    const auto &table = receiverDocuments();
    const auto row = std::ranges::find(table, docTipo, &ReceiverDocument::docTipo);
    return row == table.end() ? nullptr : &*row;
}

std::optional<int> ivaId(Rate rate)
{
    struct Row
    {
        qint64 rateUnits;
        int id;
    };
    static constexpr Row table[]{
        {0, 3}, {250, 9}, {500, 8}, {1050, 4}, {2100, 5}, {2700, 6},
    };
    // Matches the rate's units exactly against the table; a rate with any units not listed has no
    // code.
    for (const Row &row : table) {
        if (row.rateUnits == rate.units())
            return row.id;
    }
    return std::nullopt;
}

namespace {

struct ShopConditionRow
{
    ShopCondition condition;
    QString name;
};

const QList<ShopConditionRow> &shopConditions()
{
    static const QList<ShopConditionRow> table{
        {ShopCondition::ResponsableInscripto, QStringLiteral("Responsable Inscripto")},
        {ShopCondition::Monotributo, QStringLiteral("Monotributo")},
        {ShopCondition::Exento, QStringLiteral("Exento")},
    };
    return table;
}

} // namespace

QString shopConditionName(ShopCondition condition)
{
    const auto &table = shopConditions();
    // The end iterator is not checked: the table lists each of the enum's three conditions, so any
    // of them finds its row.
    return std::ranges::find(table, condition, &ShopConditionRow::condition)->name;
}

std::optional<ShopCondition> shopConditionFromName(const QString &name)
{
    const auto &table = shopConditions();
    const auto row = std::ranges::find(table, name, &ShopConditionRow::name);
    if (row == table.end())
        return std::nullopt;
    return row->condition;
}

QString printedNumber(int ptoVta, qint64 number)
{
    // Zero-padded to five and eight digits: point 1 and number 123 give "00001-00000123".
    return QStringLiteral("%1-%2")
        .arg(ptoVta, 5, 10, QLatin1Char('0'))
        .arg(number, 8, 10, QLatin1Char('0'));
}

std::optional<PrintedNumber> parsePrintedNumber(const QString &text)
{
    constexpr int kNumberDigits = 8;
    constexpr int kPointDigits = 5;
    QString typed = text.trimmed();
    typed.remove(u' ');
    QString point;
    QString number = typed;
    // With a dash, the text before the first dash is the point and the rest is the number. "5-1"
    // gives point 5 and number 1, and "-3" has no point and is refused. "5-1-2" leaves "1-2",
    // which the digit test below refuses.
    if (const qsizetype dash = typed.indexOf(u'-'); dash >= 0) {
        point = typed.left(dash);
        number = typed.mid(dash + 1);
        if (point.isEmpty())
            return std::nullopt;
    } else if (typed.size() > kNumberDigits) {
        // Without a dash, the last eight digits are the number: "500000001" gives point "5" and
        // number "00000001".
        point = typed.left(typed.size() - kNumberDigits);
        number = typed.right(kNumberDigits);
    }
    const auto digits = [](const QString &s, int most) {
        return !s.isEmpty() && s.size() <= most
               && std::ranges::all_of(s, [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (!digits(number, kNumberDigits) || (!point.isEmpty() && !digits(point, kPointDigits)))
        return std::nullopt;
    PrintedNumber out;
    out.ptoVta = point.isEmpty() ? 0 : point.toInt();
    out.number = number.toLongLong();
    // Number 0 is refused, and so is a written point of sale of 0 such as "00000-00000001"; only a
    // bare number keeps ptoVta 0.
    if (out.number == 0 || (!point.isEmpty() && out.ptoVta == 0))
        return std::nullopt;
    return out;
}

bool isMonotributista(int condicionIva)
{
    const ReceiverCondition *c = findReceiverCondition(condicionIva);
    // Leaving id 1 out of those that take an A keeps conditions 6, 13 and 16 of the table above.
    return c && c->receivesA && c->id != responsableInscripto;
}

} // namespace fiscalCodes
