/*
 * Holds the single static table of sale document kinds and answers every lookup on it by key
 * letter: caption, stored letter, effect and which shops issue a kind. effectOf and the SQL
 * builders follow one rule: an unknown letter counts as a sale, +1 on both sides. The CASE
 * expressions name only the stored letters that differ from that, so signs worked in C++ and in
 * queries agree. The table is built on the first call to rows(), and find returns pointers into
 * it.
 */
#include "DocumentKinds.h"

#include <algorithm>

namespace documentKindTable {

const QList<DocumentKindRow> &rows()
{
    // Both "FC" and "C" store "C" and carry the same effect {1, 1}. That is why effectOf on a
    // stored letter and the first-row-wins rule of signSql give one answer.
    static const QList<DocumentKindRow> table{
        {QStringLiteral("A"),
         QStringLiteral("Factura &A"),
         QStringLiteral("Estado: Factura A"),
         QStringLiteral("FacturaA"),
         Destination::Preview,
         QStringLiteral("btn_factura_A"),
         {1, 1},
         QStringLiteral("A"),
         IssuedBy::VatCharging},
        {QStringLiteral("B"),
         QStringLiteral("Factura &B"),
         QStringLiteral("Estado: Factura B"),
         QStringLiteral("FacturaB"),
         Destination::Preview,
         QStringLiteral("btn_factura_B"),
         {1, 1},
         QStringLiteral("B"),
         IssuedBy::VatCharging},
        {QStringLiteral("FC"),
         QStringLiteral("&Factura C"),
         QStringLiteral("Estado: Factura C"),
         QStringLiteral("FacturaC"),
         Destination::Preview,
         QStringLiteral("btn_factura_C"),
         {1, 1},
         QStringLiteral("C"),
         IssuedBy::NotVatCharging},
        {QStringLiteral("C"),
         QStringLiteral("Ticket &C"),
         QStringLiteral("Estado: Ticket C"),
         QStringLiteral("frxReport1"),
         Destination::Printer,
         QStringLiteral("SpeedButton1"),
         {1, 1},
         QStringLiteral("C"),
         IssuedBy::AnyShop},
        {QStringLiteral("P"),
         QStringLiteral("&Presupuesto"),
         QStringLiteral("Estado: Presupuesto"),
         QStringLiteral("presupuesto"),
         Destination::Preview,
         QStringLiteral("Btn_presupuesto"),
         {0, 0},
         QStringLiteral("P"),
         IssuedBy::AnyShop},
        {QStringLiteral("R"),
         QStringLiteral("&Remito"),
         QStringLiteral("Estado: Remito"),
         QStringLiteral("Remito"),
         Destination::Preview,
         QStringLiteral("Btn_remito"),
         {0, 1},
         QStringLiteral("R"),
         IssuedBy::AnyShop},
        {QStringLiteral("NC"),
         QStringLiteral("&Nota de Credito"),
         QStringLiteral("Estado: Nota de Crédito"),
         QString(),
         Destination::None,
         QStringLiteral("Btn_credito"),
         {-1, -1},
         QStringLiteral("NC"),
         IssuedBy::AnyShop},
        {QStringLiteral("ND"),
         QStringLiteral("Nota de debit&o"),
         QStringLiteral("Estado: Nota de Débito"),
         QString(),
         Destination::None,
         QStringLiteral("Btn_debito"),
         {1, 0},
         QStringLiteral("ND"),
         IssuedBy::AnyShop},
    };
    return table;
}

const DocumentKindRow *find(const QString &letter)
{
    const QList<DocumentKindRow> &table = rows();
    // Searches the keys in table order, exactly and case-sensitively. A stored letter that is not
    // a key, such as a padded "C ", is not found.
    const auto row = std::ranges::find(table, letter, &DocumentKindRow::letter);
    return row == table.end() ? nullptr : &*row;
}

QString captionOf(const QString &letter)
{
    const DocumentKindRow *row = find(letter);
    // Drops the access-key marker: "&Nota de Credito" becomes "Nota de Credito".
    return row ? QString(row->caption).remove(u'&') : letter;
}

bool isNote(const QString &letter)
{
    // Compares the keys themselves, without the table.
    return letter == QLatin1String("NC") || letter == QLatin1String("ND");
}

QList<DocumentKindRow> issuedBy(bool vatCharging)
{
    // A kind is left out only when the other condition issues it, and AnyShop kinds always stay. A
    // VAT-charging shop loses FC; any other shop loses A and B.
    const IssuedBy other = vatCharging ? IssuedBy::NotVatCharging : IssuedBy::VatCharging;
    QList<DocumentKindRow> out;
    for (const DocumentKindRow &row : rows()) {
        if (row.issuedBy != other)
            out << row;
    }
    return out;
}

QString storedLetter(const QString &letter)
{
    const DocumentKindRow *row = find(letter);
    return row ? row->stored : letter;
}

QStringList letters()
{
    QStringList out;
    for (const DocumentKindRow &row : rows()) {
        // "FC" and "C" both store "C", so the list is A, B, C, P, R, NC, ND.
        if (!out.contains(row.stored))
            out << row.stored;
    }
    return out;
}

QString defaultLetter()
{
    return QStringLiteral("C");
}

namespace {

constexpr KindEffect kUnknownKind{1, 1};

// "CASE <column> WHEN 'NC' THEN -1 ... ELSE 1 END": only the stored letters whose sign differs
// from an unknown letter's are named. The letters are the table's own constants, never outside
// text.
QString signSql(const QString &letterColumn, int KindEffect::*side)
{
    QString out = QStringLiteral("CASE ") + letterColumn;
    QStringList named;
    for (const DocumentKindRow &row : rows()) {
        // Each stored letter is named at most once, and the first row with it supplies the sign.
        if (row.effect.*side != kUnknownKind.*side && !named.contains(row.stored)) {
            named << row.stored;
            out += QStringLiteral(" WHEN '%1' THEN %2").arg(row.stored).arg(row.effect.*side);
        }
    }
    return out + QStringLiteral(" ELSE %1 END").arg(kUnknownKind.*side);
}

} // namespace

KindEffect effectOf(const QString &letter)
{
    const DocumentKindRow *row = find(letter);
    // An unknown letter gets the same {1, 1} as the ELSE branch of the SQL.
    return row ? row->effect : kUnknownKind;
}

QString takingsSignSql(const QString &letterColumn)
{
    return signSql(letterColumn, &KindEffect::takings);
}

QString stockOutSignSql(const QString &letterColumn)
{
    return signSql(letterColumn, &KindEffect::stockOut);
}

} // namespace documentKindTable
