/*
 * Chooses the authority's document kind, class A, B or C and its cbteTipo, for a stored letter
 * from the shop's and the receiver's VAT conditions. It also decodes a cbteTipo back into letter
 * and name. Every code comes from one 3×3 table indexed by class and role, which codeOf, decode
 * and classOf all search, so both directions agree. A refusal carries a Spanish error instead of a
 * code.
 */
#include "FiscalKind.h"

#include <optional>
#include <utility>

namespace fiscalKind {

namespace {

enum class Role { Invoice, DebitNote, CreditNote };

int codeOf(FiscalClass c, Role role)
{
    // Rows A, B, C; columns invoice, debit note, credit note.
    static constexpr int table[3][3]{{1, 2, 3}, {6, 7, 8}, {11, 12, 13}};
    // Read as the rows and columns above, a B credit note is code 8.
    return table[int(c)][int(role)];
}

FiscalKind kind(FiscalClass c, Role role)
{
    FiscalKind out;
    out.fiscalClass = c;
    out.cbteTipo = codeOf(c, role);
    return out;
}

// The class and role of a code, when it is one of the table's.
std::optional<std::pair<FiscalClass, Role>> decode(int cbteTipo)
{
    for (FiscalClass c : {FiscalClass::A, FiscalClass::B, FiscalClass::C}) {
        for (Role role : {Role::Invoice, Role::DebitNote, Role::CreditNote}) {
            if (codeOf(c, role) == cbteTipo)
                return std::pair{c, role};
        }
    }
    return std::nullopt;
}

FiscalKind refused(const QString &error)
{
    FiscalKind out;
    out.error = error;
    return out;
}

} // namespace

FiscalClass classOf(int cbteTipo)
{
    // Only the A and B rows are searched: any other code, one outside the table included, counts
    // as C.
    for (const FiscalClass c : {FiscalClass::A, FiscalClass::B})
        for (const Role role : {Role::Invoice, Role::DebitNote, Role::CreditNote})
            if (codeOf(c, role) == cbteTipo)
                return c;
    return FiscalClass::C;
}

FiscalKind of(ShopCondition shop, const QString &letter, int receiverCondition)
{
    // P and R get a default kind with no error, so they are neither refused nor given a code.
    if (letter == QLatin1String("P") || letter == QLatin1String("R"))
        return {};
    const ReceiverCondition *receiver = fiscalCodes::findReceiverCondition(receiverCondition);
    if (!receiver)
        return refused(QStringLiteral("La condición frente al IVA del cliente (%1) no es válida: "
                                      "corríjala en los datos del cliente")
                           .arg(receiverCondition));

    // Once the receiver's condition is known to be valid, NC and ND set the role, A, B and C keep
    // an invoice, and any other letter is refused before the shop's condition is looked at.
    Role role = Role::Invoice;
    if (letter == QLatin1String("NC"))
        role = Role::CreditNote;
    else if (letter == QLatin1String("ND"))
        role = Role::DebitNote;
    else if (letter != QLatin1String("A") && letter != QLatin1String("B")
             && letter != QLatin1String("C"))
        return refused(QStringLiteral("Los documentos de letra «%1» no se autorizan").arg(letter));

    // A shop that charges no VAT issues class C to anyone; an invoice stored as A or B would be
    // listed and printed as what the authority does not know it by.
    if (shop != ShopCondition::ResponsableInscripto) {
        if (letter == QLatin1String("A") || letter == QLatin1String("B"))
            return refused(QStringLiteral("Un comercio %1 no emite Factura %2: elija la "
                                          "Factura C (Nuevo documento, F10)")
                               .arg(fiscalCodes::shopConditionName(shop), letter));
        // A shop without VAT gets class C for any note and for a C invoice.
        return kind(FiscalClass::C, role);
    }

    // For a Responsable Inscripto shop, notes follow the receiver, not the letter: a Monotributo
    // receiver, which has receivesA set, gets an A note, and a Consumidor Final a B one.
    if (role != Role::Invoice)
        return kind(receiver->receivesA ? FiscalClass::A : FiscalClass::B, role);
    if (letter == QLatin1String("A")) {
        if (!receiver->receivesA)
            return refused(
                QStringLiteral(
                    "La Factura A solo puede emitirse a un cliente Responsable Inscripto o "
                    "Monotributo, y este cliente es %1: emita una Factura B o corrija la condición "
                    "frente al IVA del cliente")
                    .arg(receiver->name));
        return kind(FiscalClass::A, role);
    }
    // "B", and the ticket: a Factura B printed in ticket form.
    return kind(FiscalClass::B, role);
}

QString letterOf(int cbteTipo)
{
    const auto code = decode(cbteTipo);
    if (!code)
        return {};
    // Indexes "ABC" by the class's value, the same value codeOf uses to pick its row.
    return QString(QLatin1Char("ABC"[int(code->first)]));
}

QString nameOf(int cbteTipo)
{
    const auto code = decode(cbteTipo);
    if (!code)
        return {};
    switch (code->second) {
    case Role::Invoice:
        return QStringLiteral("Factura");
    case Role::DebitNote:
        return QStringLiteral("Nota de Débito");
    case Role::CreditNote:
        return QStringLiteral("Nota de Crédito");
    }
    return {};
}

QString documentName(int cbteTipo, int ptoVta, qint64 number)
{
    return QStringLiteral("%1 %2 %3")
        .arg(nameOf(cbteTipo), letterOf(cbteTipo), fiscalCodes::printedNumber(ptoVta, number));
}

} // namespace fiscalKind
