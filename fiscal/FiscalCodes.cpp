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
    return QStringLiteral("%1-%2")
        .arg(ptoVta, 5, 10, QLatin1Char('0'))
        .arg(number, 8, 10, QLatin1Char('0'));
}

} // namespace fiscalCodes
