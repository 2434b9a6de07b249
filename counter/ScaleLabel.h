#pragma once

#include "Decimal.h"

#include <QString>

#include <optional>

// A label printed by a shop scale, read as text: positions 1-2 the kind prefix, 3-7 the article
// code (compared as it stands, leading zeros included), 8-12 the amount; later positions (the
// check digit) are not read. A unit label carries a count of units, a weight label grams.
struct ScaleLabel
{
    enum class Kind {
        Unknown, // the prefix matches neither setting: sold as one unit, after a warning
        Units,
        Weight,
    };

    static constexpr int kLength = 12;
    static inline const QString kPrefijosDesconocidos = QStringLiteral(
        "Verifique en la ficha de Opciones -> Opciones Generales los códigos de balanzas");

    Kind kind = Kind::Unknown;
    QString codigo;
    // Units of a unit label; kilograms (thousandths = grams) of a weight label; one unit for
    // a label of unknown kind.
    Quantity cantidad = Quantity::fromUnits(Quantity::unit);

    // Decodes a label with the prefixes of the options; a prefix setting of other than two
    // characters matches no label, and when both settings are equal the label is a weight
    // label. Returns nullopt with a Spanish message for a label that must not be sold: shorter
    // than 12 characters, an amount that is not five digits, or an amount of zero.
    static std::optional<ScaleLabel> parse(const QString &text, const QString &unitsPrefix,
                                           const QString &weightPrefix, QString *error);
};
