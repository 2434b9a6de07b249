#include "Decimal.h"

namespace {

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
    const QChar sep = locale.decimalPoint().isEmpty() ? QChar(u'.') : locale.decimalPoint().front();
    qint64 whole = 0;
    qint64 frac = 0;
    int fracDigits = -1; // -1: no separator seen yet
    int digits = 0;
    for (QChar c : t) {
        if (c.isDigit() && c.unicode() < 128) {
            const int d = c.unicode() - '0';
            if (fracDigits < 0) {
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

template class Decimal<2, MoneyTag>;
template class Decimal<3, QuantityTag>;
template class Decimal<2, RateTag>;

namespace money {

qint64 divideRounded(qint64 numerator, qint64 denominator)
{
    const bool negative = (numerator < 0) != (denominator < 0);
    const qint64 n = numerator < 0 ? -numerator : numerator;
    const qint64 d = denominator < 0 ? -denominator : denominator;
    const qint64 q = (n + d / 2) / d;
    return negative ? -q : q;
}

Money lineAmount(Money price, Quantity quantity)
{
    return Money::fromUnits(divideRounded(price.units() * quantity.units(), Quantity::unit));
}

Money vatContained(Money amount, Rate rate)
{
    return Money::fromUnits(
        divideRounded(amount.units() * rate.units(), 100 * Rate::unit + rate.units()));
}

} // namespace money
