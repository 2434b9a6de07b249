/*
 * Parses and formats the fixed-point Decimal types and holds the one rounding rule of money
 * arithmetic. Parsing and formatting work on the raw count of smallest units in helpers shared by
 * all scales. The three explicit instantiations at the end are the only Decimal types these
 * members exist for. scaledRounded multiplies in 128 bits and rounds half away from zero;
 * lineAmount and vatContained build on it.
 */
#include "Decimal.h"

#include <algorithm>
#include <limits>

namespace {

// Reads the whole part and the decimals separately, then joins them as whole x 10^scale + decimals
// padded to scale digits. With scale 2, "12,5" gives whole 12 and decimals 5 with one digit,
// padded to 50, so 1250. "12." gives 1200, ".5" gives 50, and "+" or "," alone give nothing.
std::optional<qint64> parseUnits(QStringView text, const QLocale &locale, int scale)
{
    QStringView t = text.trimmed();
    bool negative = false;
    if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
        negative = t.front() == u'-';
        t = t.mid(1);
    }
    if (t.isEmpty())
        return std::nullopt;
    // A point is accepted as well as this separator (see the check below), so "1.5" parses under a
    // comma locale too.
    const QChar sep = locale.decimalPoint().isEmpty() ? QChar(u'.') : locale.decimalPoint().front();
    qint64 whole = 0;
    qint64 frac = 0;
    int fracDigits = -1; // -1: no separator seen yet
    int digits = 0;
    for (QChar c : t) {
        // Only ASCII digits count; a digit of another script is refused like any other character.
        if (c.isDigit() && c.unicode() < 128) {
            const int d = c.unicode() - '0';
            if (fracDigits < 0) {
                // Before each new digit the whole part is at most 10^12. It therefore ends below
                // about 10^13, and multiplied by 1000 it still fits in qint64.
                if (whole > 1'000'000'000'000LL)
                    return std::nullopt;
                whole = whole * 10 + d;
            } else {
                if (++fracDigits > scale)
                    return std::nullopt;
                frac = frac * 10 + d;
            }
            ++digits;
        } else if ((c == sep || c == u'.') && fracDigits < 0) {
            fracDigits = 0;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    qint64 unit = 1;
    for (int i = 0; i < scale; ++i)
        unit *= 10;
    for (int i = qMax(fracDigits, 0); i < scale; ++i)
        frac *= 10;
    const qint64 v = whole * unit + frac;
    return negative ? -v : v;
}

// Splits the magnitude by the unit and left-pads the remainder to scale digits. With scale 2,
// -1250 gives "12" and "50", so "-12,50". Trimmed, it gives "-12,5". For 100, trimming empties the
// decimals and leaves "1" with no separator.
QString formatUnits(qint64 v, const QLocale &locale, int scale, bool trimZeros)
{
    qint64 unit = 1;
    for (int i = 0; i < scale; ++i)
        unit *= 10;
    const bool negative = v < 0;
    const quint64 a = negative ? quint64(-v) : quint64(v);
    QString s = QString::number(a / unit);
    QString frac = QString::number(a % unit).rightJustified(scale, u'0');
    if (trimZeros) {
        while (frac.endsWith(u'0'))
            frac.chop(1);
    }
    if (!frac.isEmpty())
        s += locale.decimalPoint() + frac;
    return negative ? u'-' + s : s;
}

} // namespace

template <int Scale, class Tag>
std::optional<Decimal<Scale, Tag>> Decimal<Scale, Tag>::parse(QStringView text,
                                                              const QLocale &locale)
{
    const auto v = parseUnits(text, locale, Scale);
    if (!v)
        return std::nullopt;
    return fromUnits(*v);
}

template <int Scale, class Tag>
QString Decimal<Scale, Tag>::toString(const QLocale &locale) const
{
    return formatUnits(m_v, locale, Scale, false);
}

template <int Scale, class Tag>
QString Decimal<Scale, Tag>::toShortString(const QLocale &locale) const
{
    return formatUnits(m_v, locale, Scale, true);
}

// The template bodies live here, so these are the only Decimal types whose parse and toString
// link.
template class Decimal<2, MoneyTag>;
template class Decimal<3, QuantityTag>;
template class Decimal<2, RateTag>;

namespace money {

std::optional<qint64> scaledRounded(qint64 a, qint64 b, qint64 denominator)
{
    if (denominator <= 0)
        return std::nullopt;
    // 128 bits hold the product of any two 64-bit values: nothing overflows before the check.
    const __int128 product = __int128(a) * b;
    const unsigned __int128 n = product < 0 ? -product : product;
    const auto d = (unsigned __int128)(denominator);
    // Rounds the magnitude up when the remainder is at least half the denominator. The sign is put
    // back afterwards, so halves move away from zero. For 199 x 1500 / 1000: 298500 gives 298
    // remainder 500, and 500 >= 500, so 299.
    unsigned __int128 q = n / d;
    if (n % d >= d - n % d)
        ++q;
    if (q > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return product < 0 ? -qint64(q) : qint64(q);
}

// Cents x thousandths / 1000 gives cents. For example, 1,99 x 1,5 gives 299, that is 2,99.
std::optional<Money> lineAmount(Money price, Quantity quantity)
{
    const auto cents = scaledRounded(price.units(), quantity.units(), Quantity::unit);
    if (!cents)
        return std::nullopt;
    return Money::fromUnits(*cents);
}

// The rate is in hundredths of a percent, so the denominator is 10000 + r. For 121,00 at 21 %:
// 12100 x 2100 / 12100 = 2100, that is 21,00.
Money vatContained(Money amount, Rate rate)
{
    if (rate < Rate())
        return Money();
    // The cap keeps the sum below from overflowing; no rate a line may carry comes near it.
    const qint64 r = std::min(rate.units(), std::numeric_limits<qint64>::max() / 2);
    // A fraction below 1 of the amount: it always fits.
    return Money::fromUnits(*scaledRounded(amount.units(), r, 100 * Rate::unit + r));
}

} // namespace money
