#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

// Exact decimal amounts kept as a whole number of the smallest unit: cents for money and
// rates, thousandths for quantities. The database's NUMERIC columns map onto these one to one.
// The tag keeps money, quantities and rates from being mixed up by accident.
template <int Scale, class Tag>
class Decimal
{
public:
    static constexpr int scale = Scale;
    static constexpr qint64 unit = Scale == 2 ? 100 : Scale == 3 ? 1000 : 1;

    constexpr Decimal() = default;
    static constexpr Decimal fromUnits(qint64 smallestUnits)
    {
        Decimal d;
        d.m_v = smallestUnits;
        return d;
    }
    // The database driver hands NUMERIC values over as double; rounding to the nearest unit is exact
    // for every value the column can hold.
    static Decimal fromDouble(double v) { return fromUnits(qRound64(v * unit)); }

    constexpr qint64 units() const { return m_v; }
    // Binding this value stores it exactly in a NUMERIC column of the same scale.
    double toDouble() const { return double(m_v) / unit; }
    constexpr bool isZero() const { return m_v == 0; }

    // Accepts an optional sign, digits, and one decimal separator (the locale's or a point)
    // with at most Scale decimals. Grouping separators and anything else are refused.
    static std::optional<Decimal> parse(QStringView text, const QLocale &locale = QLocale());
    // Always Scale decimals, the locale's separator, no grouping: "1234,50".
    QString toString(const QLocale &locale = QLocale()) const;
    // Like toString but without trailing zero decimals: "1", "1,5", "0,125".
    QString toShortString(const QLocale &locale = QLocale()) const;

    constexpr auto operator<=>(const Decimal &) const = default;
    constexpr Decimal operator+(Decimal o) const { return fromUnits(m_v + o.m_v); }
    constexpr Decimal operator-(Decimal o) const { return fromUnits(m_v - o.m_v); }
    constexpr Decimal operator-() const { return fromUnits(-m_v); }
    constexpr Decimal &operator+=(Decimal o)
    {
        m_v += o.m_v;
        return *this;
    }

private:
    qint64 m_v = 0;
};

struct MoneyTag;
struct QuantityTag;
struct RateTag;

using Money = Decimal<2, MoneyTag>;       // cents
using Quantity = Decimal<3, QuantityTag>; // thousandths of a unit (grams for kilograms)
using Rate = Decimal<2, RateTag>;         // percent, in hundredths

namespace money {

// The one rounding rule: a x b / denominator, half away from zero, to the unit. The product is
// worked exactly; nothing when the denominator is not positive or the result does not fit.
std::optional<qint64> scaledRounded(qint64 a, qint64 b, qint64 denominator);

// price x quantity, rounded to the cent; nothing when it does not fit.
std::optional<Money> lineAmount(Money price, Quantity quantity);
// The VAT contained in an amount whose price already includes it: amount x rate / (100 + rate),
// rounded to the cent. Shelf prices include VAT, so this is the VAT of a sale. It never exceeds
// the amount; a rate below 0 is no VAT rate and contains none.
Money vatContained(Money amount, Rate rate);

// The largest amount a NUMERIC(9,2) column holds.
constexpr Money maxStorable = Money::fromUnits(999'999'999);
constexpr Quantity maxQuantity = Quantity::fromUnits(999'999'999);
// The highest VAT rate a line may carry: 100 %.
constexpr Rate maxRate = Rate::fromUnits(100 * Rate::unit);

} // namespace money
