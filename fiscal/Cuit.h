#pragma once

#include <QString>

// A CUIT or CUIL as the authority writes it: 11 digits, a two-digit kind (20, 23, 24, 27 for
// persons; 30, 33, 34 for companies), the number and a mod-11 check digit.
struct CuitCheck
{
    QString digits; // the 11 digits without separators, when the text had 11 digits
    QString error;  // empty when valid; otherwise a Spanish sentence saying what is wrong

    bool isValid() const { return error.isEmpty(); }
};

namespace cuit {

// Reads "20-12345678-6", "20 12345678 6" or "20123456786" and checks it. `name` is the word
// the message uses ("CUIT" or "CUIL").
CuitCheck check(const QString &text, const QString &name = QStringLiteral("CUIT"));
// The check digit of the first 10 digits, or -1 when the rule gives 10 (no number is valid
// there: the authority gives such people the kind 23 or 33 instead).
int checkDigit(QStringView firstTen);
// "20-12345678-6" from 11 digits.
QString formatted(const QString &digits);

} // namespace cuit
