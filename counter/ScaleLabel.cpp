#include "ScaleLabel.h"

#include <algorithm>

namespace {

bool isPrefix(const QString &labelPrefix, const QString &setting)
{
    return setting.size() == 2 && labelPrefix == setting;
}

bool allDigits(const QString &text)
{
    return !text.isEmpty()
        && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

std::optional<ScaleLabel> refuse(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return std::nullopt;
}

} // namespace

std::optional<ScaleLabel> ScaleLabel::parse(const QString &text, const QString &unitsPrefix,
                                            const QString &weightPrefix, QString *error)
{
    if (text.size() < kLength)
        return refuse(error,
                      QStringLiteral("La etiqueta de balanza \"%1\" está incompleta: se esperan "
                                     "al menos %2 dígitos.")
                          .arg(text)
                          .arg(kLength));
    ScaleLabel label;
    const QString prefix = text.left(2);
    label.codigo = text.mid(2, 5);
    if (isPrefix(prefix, weightPrefix))
        label.kind = Kind::Weight;
    else if (isPrefix(prefix, unitsPrefix))
        label.kind = Kind::Units;
    else
        return refuse(error, kPrefijosDesconocidos);

    const QString amount = text.mid(7, 5);
    if (!allDigits(amount))
        return refuse(error,
                      QStringLiteral("La cantidad de la etiqueta de balanza (\"%1\") no es un "
                                     "número.")
                          .arg(amount));
    const qint64 n = amount.toLongLong();
    if (n == 0)
        return refuse(error,
                      label.kind == Kind::Weight
                          ? QStringLiteral("La etiqueta de balanza indica un peso de cero.")
                          : QStringLiteral("La etiqueta de balanza indica cero unidades."));
    // Five digits of grams: 01500 is 1.500 kg.
    label.cantidad = Quantity::fromUnits(label.kind == Kind::Weight ? n : n * Quantity::unit);
    return label;
}
