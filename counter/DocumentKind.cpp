/*
 * A fixed table of the seven sale-document kinds, with each kind's letter, dialog caption, status
 * text and button name, looked up by letter.
 */
#include "DocumentKind.h"

namespace documentKinds {

const QList<DocumentKind> &all()
{
    // A function-local static is built once, on the first call, and lives until the program ends,
    // so the references and pointers handed out by all() and find() stay valid.
    static const QList<DocumentKind> kinds{
        {QStringLiteral("A"), QStringLiteral("Factura &A"), QStringLiteral("Estado: Factura A"),
         QStringLiteral("btn_factura_A")},
        {QStringLiteral("B"), QStringLiteral("Factura &B"), QStringLiteral("Estado: Factura B"),
         QStringLiteral("btn_factura_B")},
        {QStringLiteral("C"), QStringLiteral("Ticket &C"), QStringLiteral("Estado: Ticket C"),
         QStringLiteral("SpeedButton1")},
        {QStringLiteral("P"), QStringLiteral("&Presupuesto"), QStringLiteral("Estado: Presupuesto"),
         QStringLiteral("Btn_presupuesto")},
        {QStringLiteral("R"), QStringLiteral("&Remito"), QStringLiteral("Estado: Remito"),
         QStringLiteral("Btn_remito")},
        {QStringLiteral("NC"), QStringLiteral("&Nota de Credito"), QStringLiteral("Estado: Nota de Crédito"),
         QStringLiteral("Btn_credito")},
        {QStringLiteral("ND"), QStringLiteral("Nota de debit&o"), QStringLiteral("Estado: Nota de Débito"),
         QStringLiteral("Btn_debito")},
    };
    return kinds;
}

// An exact, case-sensitive comparison: " A" or "a" gives nullptr. The letters in the table are
// distinct, so the first match is the only one.
const DocumentKind *find(const QString &letra)
{
    for (const DocumentKind &k : all()) {
        if (k.letra == letra)
            return &k;
    }
    return nullptr;
}

} // namespace documentKinds
