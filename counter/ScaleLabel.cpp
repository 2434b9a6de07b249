/*
 * Decodes and recognises the 13-digit labels of a shop scale against the two prefix settings.
 * parse checks the length and digits, then the prefix, the check digit and a nonzero amount, and
 * stops at the first failure through refuse. looksLikeLabel tests only the shape and prefix, so a
 * label with a wrong check digit still reaches parse and is reported there.
 */
#include "ScaleLabel.h"

#include <algorithm>

namespace {

bool isPrefix(const QString &labelPrefix, const QString &setting)
{
    return setting.size() == 2 && labelPrefix == setting;
}

bool allDigits(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
}

// The message is set only when the caller passed an error pointer; either way nullopt comes back.
std::optional<ScaleLabel> refuse(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return std::nullopt;
}

} // namespace

bool ScaleLabel::hasPrefix(const QString &text, const QString &unitsPrefix,
                           const QString &weightPrefix)
{
    const QString prefix = text.left(2);
    return isPrefix(prefix, unitsPrefix) || isPrefix(prefix, weightPrefix);
}

bool ScaleLabel::looksLikeLabel(const QString &text, const QString &unitsPrefix,
                                const QString &weightPrefix)
{
    return text.size() == kLength && allDigits(text) && hasPrefix(text, unitsPrefix, weightPrefix);
}

int ScaleLabel::checkDigit(const QString &first12)
{
    // Weights 1 and 3 from the left; the digit makes the sum a multiple of ten.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += first12.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    // Example: for 200123401500 the weighted sum is 36, so the digit is 4; a sum of 40 gives 0
    // through the last modulo.
    return (10 - sum % 10) % 10;
}

std::optional<ScaleLabel> ScaleLabel::parse(const QString &text, const QString &unitsPrefix,
                                            const QString &weightPrefix, QString *error)
{
    if (text.size() != kLength || !allDigits(text))
        return refuse(error,
                      QStringLiteral("La etiqueta de balanza \"%1\" no es válida: debe tener %2 "
                                     "dígitos.")
                          .arg(text)
                          .arg(kLength));
    ScaleLabel label;
    const QString prefix = text.left(2);
    label.codigo = text.mid(2, 5);
    // Weight is tested before units, and that order is what settles the case of equal settings.
    if (isPrefix(prefix, weightPrefix))
        label.kind = Kind::Weight;
    else if (isPrefix(prefix, unitsPrefix))
        label.kind = Kind::Units;
    else
        return refuse(error, QStringLiteral("\"%1\" no es una etiqueta de balanza.").arg(text));
    // checkDigit reads only the first 12 characters, so the whole label can be passed to it.
    if (checkDigit(text) != text.at(12).digitValue())
        return refuse(error, kDigitoIncorrecto.arg(text));

    // Five digits cap the amount at 99999; units are scaled by Quantity::unit, while grams are
    // already thousandths.
    const qint64 n = text.mid(7, 5).toLongLong();
    if (n == 0)
        return refuse(error, label.kind == Kind::Weight
                                 ? QStringLiteral("La etiqueta de balanza indica un peso de cero.")
                                 : QStringLiteral("La etiqueta de balanza indica cero unidades."));
    // Five digits of grams: 01500 is 1.500 kg.
    label.cantidad = Quantity::fromUnits(label.kind == Kind::Weight ? n : n * Quantity::unit);
    return label;
}
