/*
 * Validates and normalizes the fiscal columns of a record change, editing change.values in place
 * before the save. customerFiscal::check settles the document kind and number through
 * receiverId::check and the VAT condition through the fiscal code tables. It must run before
 * writeFormerColumns, which copies the checked values into the older text columns.
 * companyFiscal::check does the same for the shop's CUIT, condition name and start of activities.
 * Each check returns an empty string when the change may be saved, otherwise the Spanish reason.
 */
#include "FiscalData.h"

#include "Cuit.h"
#include "FiscalCodes.h"
#include "ReceiverId.h"
#include "ShopLocale.h"

#include <QDate>

namespace {

bool blank(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

} // namespace

namespace customerFiscal {

QString check(RecordModel::Change &change)
{
    QVariantMap &v = change.values;
    // A whitespace-only kind reaches receiverId::check as null, not as text.
    const QVariant docTipo = blank(v.value(QStringLiteral("DOC_TIPO")))
                                 ? QVariant()
                                 : v.value(QStringLiteral("DOC_TIPO"));
    const ReceiverId id = receiverId::check(docTipo, v.value(QStringLiteral("DOC_NRO")).toString());
    if (!id.isValid())
        return id.error + u'.';
    // The nulls written here carry their column's type (Int, QString) instead of being untyped
    // QVariants.
    v.insert(QStringLiteral("DOC_TIPO"),
             id.docTipo.isNull() ? QVariant(QMetaType(QMetaType::Int)) : id.docTipo);
    v.insert(QStringLiteral("DOC_NRO"),
             id.docNro.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(id.docNro));
    const QVariant condition = v.value(QStringLiteral("CONDICION_IVA"));
    if (!blank(condition) && !fiscalCodes::findReceiverCondition(condition.toInt()))
        return QStringLiteral("La condición frente al IVA no es válida.");
    v.insert(QStringLiteral("CONDICION_IVA"),
             blank(condition) ? QVariant(QMetaType(QMetaType::Int)) : QVariant(condition.toInt()));
    // Customer 1 is refused unless its condition is consumidorFinal and its checked document kind
    // is docNone.
    if (v.value(QStringLiteral("ID")).toInt() == 1
        && (blank(condition) || condition.toInt() != fiscalCodes::consumidorFinal
            || id.docTipo.toInt() != fiscalCodes::docNone))
        return QStringLiteral("El cliente 1 es el consumidor final de todas las ventas sin cliente "
                              "elegido: su condición es Consumidor Final, sin documento fiscal.");
    return {};
}

void writeFormerColumns(RecordModel::Change &change)
{
    QVariantMap &v = change.values;
    const QString numero = v.value(QStringLiteral("DOC_NRO")).toString();
    // Runs only when a number is given now or was stored before. A customer that never had DOC_NRO
    // keeps TIPODOC and NUMDOC untouched, while clearing a stored number writes both as NULL.
    if (!numero.isEmpty() || !blank(change.original.value(QStringLiteral("DOC_NRO")))) {
        const int tipo = v.value(QStringLiteral("DOC_TIPO")).toInt();
        // Any kind other than docCuit and docDni becomes Otros.
        const QString former = tipo == fiscalCodes::docCuit  ? QStringLiteral("C.U.I.T")
                               : tipo == fiscalCodes::docDni ? QStringLiteral("D.N.I")
                                                             : QStringLiteral("Otros");
        v.insert(QStringLiteral("TIPODOC"),
                 numero.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(former));
        v.insert(QStringLiteral("NUMDOC"),
                 numero.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(numero));
    }
    const QVariant condition = v.value(QStringLiteral("CONDICION_IVA"));
    // The same guard applies here: TIPO_RESPONSABLE changes only when a condition is given now or
    // was stored before.
    if (!blank(condition) || !blank(change.original.value(QStringLiteral("CONDICION_IVA")))) {
        QString former;
        // A blank condition goes to case 0 and writes NULL. Codes 6, 13 and 16 all write
        // MONOTRIBUTO, and a code not listed writes OTROS.
        switch (blank(condition) ? 0 : condition.toInt()) {
        case 0:
            break;
        case 1:
            former = QStringLiteral("RESP. INSCRIPTO");
            break;
        case 4:
            former = QStringLiteral("EXCENTO");
            break;
        case fiscalCodes::consumidorFinal:
            former = QStringLiteral("CONSUMIDOR FINAL");
            break;
        case 6:
        case 13:
        case 16:
            former = QStringLiteral("MONOTRIBUTO");
            break;
        default:
            former = QStringLiteral("OTROS");
        }
        v.insert(QStringLiteral("TIPO_RESPONSABLE"),
                 former.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(former));
    }
}

} // namespace customerFiscal

namespace companyFiscal {

QString check(RecordModel::Change &change)
{
    QVariantMap &v = change.values;
    // An empty CUIT is stored as NULL. A typed one is replaced by the digits cuit::check returns.
    const QString typed = v.value(QStringLiteral("CUIT")).toString().trimmed();
    if (typed.isEmpty()) {
        v.insert(QStringLiteral("CUIT"), QVariant(QMetaType(QMetaType::QString)));
    } else {
        const CuitCheck c = cuit::check(typed);
        if (!c.isValid())
            return c.error + QStringLiteral(" (CUIT de la empresa).");
        v.insert(QStringLiteral("CUIT"), c.digits);
    }
    const QString condition = v.value(QStringLiteral("CONDICION_IVA")).toString().trimmed();
    // Unlike the customer's numeric code, the shop's condition stays as its name text once
    // shopConditionFromName accepts it.
    if (!condition.isEmpty() && !fiscalCodes::shopConditionFromName(condition))
        return QStringLiteral("La condición frente al IVA de la empresa debe ser Responsable "
                              "Inscripto, Monotributo o Exento.");
    v.insert(QStringLiteral("CONDICION_IVA"),
             condition.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(condition));
    const QVariant start = v.value(QStringLiteral("INICIO_ACTIVIDADES"));
    // A date, or the text typed when it was none (DateBox).
    if (!blank(start) && start.typeId() != QMetaType::QDate)
        return QStringLiteral("La fecha de inicio de actividades debe escribirse como %1.")
            .arg(shoplocale::date(QDate(2026, 12, 13)));
    // A valid date stays the QDate that DateBox gave; a blank one becomes a null of type QDate.
    if (blank(start))
        v.insert(QStringLiteral("INICIO_ACTIVIDADES"), QVariant(QMetaType(QMetaType::QDate)));
    return {};
}

} // namespace companyFiscal
