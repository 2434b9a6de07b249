/*
 * Parses a typed CUIT or CUIL into 11 digits and checks, in order, the characters, the length, the
 * two-digit kind and the mod-11 check digit. It stops at the first failure with a Spanish message.
 */
#include "Cuit.h"

#include <QStringList>

#include <array>

namespace cuit {

namespace {

constexpr std::array<int, 10> kWeights{5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
const QStringList &validKinds()
{
    static const QStringList kinds{QStringLiteral("20"), QStringLiteral("23"), QStringLiteral("24"),
                                   QStringLiteral("27"), QStringLiteral("30"), QStringLiteral("33"),
                                   QStringLiteral("34")};
    return kinds;
}

} // namespace

int checkDigit(QStringView firstTen)
{
    int sum = 0;
    for (qsizetype i = 0; i < qsizetype(kWeights.size()); ++i)
        sum += firstTen.at(i).digitValue() * kWeights[i];
    // With the weights above, "2012345678" sums to 148, and 148 % 11 is 5, so the digit is 6. A
    // remainder of 0 gives 11, written 0; a remainder of 1 gives 10, which no digit can be.
    const int digit = 11 - sum % 11;
    if (digit == 11)
        return 0;
    return digit == 10 ? -1 : digit;
}

CuitCheck check(const QString &text, const QString &name)
{
    CuitCheck out;
    QString digits;
    for (const QChar c : text.trimmed()) {
        if (c == u'-' || c == u' ')
            continue;
        if (c < u'0' || c > u'9') {
            out.error =
                QStringLiteral("El %1 solo puede tener números, guiones y espacios").arg(name);
            return out;
        }
        digits += c;
    }
    if (digits.size() != 11) {
        out.error =
            QStringLiteral("El %1 debe tener 11 dígitos (tiene %2)").arg(name).arg(digits.size());
        return out;
    }
    // digits is set before the kind and check-digit tests, so a caller gets the 11 digits even
    // when those fail.
    out.digits = digits;
    if (!validKinds().contains(digits.left(2))) {
        // Lists every kind but the last, then "o" and the last: "20, 23, 24, 27, 30, 33 o 34".
        out.error = QStringLiteral("El %1 debe empezar con %2")
                        .arg(name,
                             validKinds().mid(0, validKinds().size() - 1).join(QStringLiteral(", "))
                                 + QStringLiteral(" o ") + validKinds().last());
        return out;
    }
    const int digit = checkDigit(QStringView(digits).left(10));
    if (digit < 0 || digit != digits.at(10).digitValue())
        out.error = QStringLiteral("El dígito verificador del %1 no corresponde: revise el número")
                        .arg(name);
    return out;
}

QString formatted(const QString &digits)
{
    return digits.left(2) + u'-' + digits.mid(2, 8) + u'-' + digits.mid(10);
}

} // namespace cuit
