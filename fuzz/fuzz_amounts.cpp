// Amounts and quantities as typed at the counter or read from an import: parsing any text never
// fails badly, and a parsed value written back reads as the same value.
#include "Decimal.h"
#include "FuzzSupport.h"

namespace {

template <class D>
void roundTrip(QStringView text, const QLocale &locale)
{
    const auto v = D::parse(text, locale);
    if (!v)
        return;
    fuzz::check(D::parse(v->toString(locale), locale) == v);
    fuzz::check(D::parse(v->toShortString(locale), locale) == v);
    fuzz::check(D::parse(v->toString(QLocale::c()), QLocale::c()) == v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QLocale spanish(QLocale::Spanish, QLocale::Argentina);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QLocale &locale : {QLocale::c(), spanish}) {
        roundTrip<Money>(text, locale);
        roundTrip<Quantity>(text, locale);
        roundTrip<Rate>(text, locale);
    }
    // A line of the counter: a storable price times a storable quantity.
    const auto price = Money::parse(text.section(u'*', 0, 0), spanish);
    const auto quantity = Quantity::parse(text.section(u'*', 1, 1), spanish);
    if (price && quantity && qAbs(price->units()) <= money::maxStorable.units()
        && qAbs(quantity->units()) <= money::maxQuantity.units()) {
        const auto amount = money::lineAmount(*price, *quantity);
        fuzz::check(amount.has_value());
        fuzz::check(qAbs(amount->units())
                    <= qAbs(price->units()) * (qAbs(quantity->units()) / 1000 + 1));
        const auto rate = Rate::parse(text.section(u'*', 2, 2), spanish);
        if (rate && rate->units() >= 0 && rate->units() <= 9999)
            fuzz::check(qAbs(money::vatContained(*amount, *rate).units()) <= qAbs(amount->units()));
    }
    return 0;
}
