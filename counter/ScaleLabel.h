#pragma once

#include "Decimal.h"

#include <QString>

#include <optional>

// A label printed by a shop scale: an EAN-13 of 13 digits, positions 1-2 the kind prefix, 3-7 the
// article code (compared as it stands, leading zeros included), 8-12 the amount and 13 the check
// digit. A unit label carries a count of units, a weight label grams.
struct ScaleLabel
{
    enum class Kind { Units, Weight };

    static constexpr int kLength = 13;
    // %1: the label as read.
    static inline const QString kDigitoIncorrecto = QStringLiteral(
        "La etiqueta de balanza \"%1\" se leyó mal: su dígito verificador no corresponde. "
        "Escanéela de nuevo; si vuelve a fallar, imprima otra en la balanza.");

    Kind kind = Kind::Units;
    QString codigo;
    // Units of a unit label; kilograms (thousandths = grams) of a weight label.
    Quantity cantidad;

    // Whether the text begins with one of the prefixes of the options; a prefix setting of other
    // than two characters matches no text.
    static bool hasPrefix(const QString &text, const QString &unitsPrefix,
                          const QString &weightPrefix);
    // Whether a code scanned where articles' codes are read is to be taken for a label (when no
    // article has it as its code): 13 digits that begin with a prefix of the options.
    static bool looksLikeLabel(const QString &text, const QString &unitsPrefix,
                               const QString &weightPrefix);
    // The EAN-13 check digit of the first 12 digits.
    static int checkDigit(const QString &first12);

    // Decodes a label with the prefixes of the options; when both settings are equal the label is
    // a weight label. Returns nullopt with a Spanish message for a label that must not be sold:
    // not 13 digits, a prefix that matches neither setting, a wrong check digit (a misread
    // label would otherwise charge another article or amount), or an amount of zero.
    static std::optional<ScaleLabel> parse(const QString &text, const QString &unitsPrefix,
                                           const QString &weightPrefix, QString *error);
};
