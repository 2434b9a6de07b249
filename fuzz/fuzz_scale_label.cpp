// Labels read from a scale's barcode: any text is either refused with a message or gives an
// article code of five characters and a quantity above zero that the label's digits account for.
#include "FuzzSupport.h"
#include "ScaleLabel.h"

namespace {

void decode(const QString &label, const QString &units, const QString &weight)
{
    QString error;
    const auto decoded = ScaleLabel::parse(label, units, weight, &error);
    if (!decoded) {
        fuzz::check(!error.isEmpty());
        return;
    }
    fuzz::check(decoded->codigo.size() == 5 && decoded->cantidad.units() > 0);
    const qint64 digits = label.mid(7, 5).toLongLong();
    fuzz::check(decoded->cantidad.units()
                == (decoded->kind == ScaleLabel::Kind::Weight ? digits : digits * Quantity::unit));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // The shop's usual prefixes, then prefixes taken from the input (the settings file may
    // hold anything) followed by the label.
    decode(input, QStringLiteral("22"), QStringLiteral("20"));
    decode(input.mid(4), input.left(2), input.mid(2, 2));
    return 0;
}
