/*
 * Checks a customer's fiscal identification (kind and number) against the rule for each kind, and
 * gives the kind, number and VAT condition a request sends. check returns the digits to send or a
 * Spanish sentence. errorForA narrows that to the CUIT an invoice A needs. sentDocTipo and
 * sentDocNro turn a result without a number into kind none with number 0.
 */
#include "ReceiverId.h"

#include "Cuit.h"
#include "FiscalCodes.h"

#include <algorithm>

namespace receiverId {

namespace {

bool given(const QVariant &v)
{
    // A null or invalid value, or one holding only blanks, counts as not given.
    return v.isValid() && !v.isNull() && !v.toString().trimmed().isEmpty();
}

} // namespace

ReceiverId check(const QVariant &docTipo, const QString &number)
{
    ReceiverId out;
    const QString typed = number.trimmed();
    // No kind and no number is valid and is sent as none; a number typed without a kind is
    // refused.
    if (!given(docTipo)) {
        if (!typed.isEmpty())
            out.error =
                QStringLiteral("Elija el tipo de documento fiscal del número %1").arg(typed);
        return out;
    }
    bool ok = false;
    const int kind = docTipo.toInt(&ok);
    // The kind is stored even when it is refused, so callers still see what was chosen.
    out.docTipo = kind;
    if (!ok || !fiscalCodes::findReceiverDocument(kind)) {
        out.error = QStringLiteral("El tipo de documento fiscal no es válido");
        return out;
    }
    switch (kind) {
    case fiscalCodes::docCuit:
    case fiscalCodes::docCuil: {
        const CuitCheck c = cuit::check(
            typed, kind == fiscalCodes::docCuit ? QStringLiteral("CUIT") : QStringLiteral("CUIL"));
        out.docNro = c.digits;
        out.error = c.error;
        break;
    }
    case fiscalCodes::docDni: {
        QString digits = typed;
        // Dots and spaces are dropped first: "12.345.678" becomes "12345678", 8 digits, and is
        // accepted, while "123456" is refused for having 6.
        digits.remove(u'.').remove(u' ');
        const bool allDigits = !digits.isEmpty()
                               && std::all_of(digits.cbegin(), digits.cend(),
                                              [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!allDigits || digits.size() < 7 || digits.size() > 8)
            out.error = QStringLiteral("El DNI debe tener 7 u 8 dígitos");
        else
            out.docNro = digits;
        break;
    }
    // Kinds the table knows other than CUIT, CUIL and DNI land here too, and they take no number
    // either.
    default: // none: a final consumer without identification
        if (!typed.isEmpty())
            out.error = QStringLiteral("Sin documento fiscal no se carga un número: borre «%1» o "
                                       "elija el tipo de documento")
                            .arg(typed);
        break;
    }
    return out;
}

QString errorForA(const QVariant &docTipo, const QString &number)
{
    // Any kind other than CUIT gets the same sentence, including no kind at all.
    if (!given(docTipo) || docTipo.toInt() != fiscalCodes::docCuit)
        return QStringLiteral("La Factura A requiere el CUIT del cliente: cárguelo en sus datos "
                              "(Configuración, Clientes) o emita una Factura B");
    const ReceiverId id = check(docTipo, number);
    if (!id.isValid())
        return id.error
               + QStringLiteral(": corríjalo en los datos del cliente o emita una Factura B");
    return {};
}

int sentCondition(const QVariant &condition)
{
    // A null or absent condition is sent as a final consumer; any other value is passed on as its
    // integer.
    return condition.isNull() || !condition.isValid() ? fiscalCodes::consumidorFinal
                                                      : condition.toInt();
}

} // namespace receiverId

int ReceiverId::sentDocTipo() const
{
    return docNro.isEmpty() ? fiscalCodes::docNone : docTipo.toInt();
}

QString ReceiverId::sentDocNro() const
{
    return docNro.isEmpty() ? QStringLiteral("0") : docNro;
}
