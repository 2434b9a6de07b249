#include "DocumentKinds.h"

#include <algorithm>

namespace documentKindTable {

const QList<DocumentKindRow> &rows()
{
    static const QList<DocumentKindRow> table{
        {QStringLiteral("A"), QStringLiteral("Factura &A"), QStringLiteral("Estado: Factura A"),
         QStringLiteral("FacturaA"), Destination::Preview, QStringLiteral("btn_factura_A")},
        {QStringLiteral("B"), QStringLiteral("Factura &B"), QStringLiteral("Estado: Factura B"),
         QStringLiteral("FacturaB"), Destination::Preview, QStringLiteral("btn_factura_B")},
        {QStringLiteral("C"), QStringLiteral("Ticket &C"), QStringLiteral("Estado: Ticket C"),
         QStringLiteral("frxReport1"), Destination::Printer, QStringLiteral("SpeedButton1")},
        {QStringLiteral("P"), QStringLiteral("&Presupuesto"),
         QStringLiteral("Estado: Presupuesto"), QStringLiteral("presupuesto"),
         Destination::Preview, QStringLiteral("Btn_presupuesto")},
        {QStringLiteral("R"), QStringLiteral("&Remito"), QStringLiteral("Estado: Remito"),
         QStringLiteral("Remito"), Destination::Preview, QStringLiteral("Btn_remito")},
        {QStringLiteral("NC"), QStringLiteral("&Nota de Credito"),
         QStringLiteral("Estado: Nota de Crédito"), QString(), Destination::None,
         QStringLiteral("Btn_credito")},
        {QStringLiteral("ND"), QStringLiteral("Nota de debit&o"),
         QStringLiteral("Estado: Nota de Débito"), QString(), Destination::None,
         QStringLiteral("Btn_debito")},
    };
    return table;
}

const DocumentKindRow *find(const QString &letter)
{
    const QList<DocumentKindRow> &table = rows();
    const auto row = std::ranges::find(table, letter, &DocumentKindRow::letter);
    return row == table.end() ? nullptr : &*row;
}

QStringList letters()
{
    QStringList out;
    for (const DocumentKindRow &row : rows())
        out << row.letter;
    return out;
}

QString defaultLetter()
{
    return QStringLiteral("C");
}

} // namespace documentKindTable
