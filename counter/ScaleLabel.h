#pragma once

#include "Decimal.h"

#include <QString>

#include <optional>

// A label printed by a shop scale, read as text: positions 1-2 the kind prefix, 3-7 the article
// code (compared as it stands, leading zeros included), 8-12 the amount; later positions (the
// check digit) are not read. A unit label carries a count of units, a weight label grams.
struct ScaleLabel
{
    enum class Kind { Units, Weight };

    static constexpr int kLength = 12;
    static inline const QString kPrefijosDesconocidos = QStringLiteral(
        "Verifique en la ficha de Opciones -> Opciones Generales los códigos de balanzas");

    Kind kind = Kind::Units;
    QString codigo;
    // Units of a unit label; kilograms (thousandths = grams) of a weight label.
    Quantity cantidad;

    // Decodes a label with the prefixes of the options; a prefix setting of other than two
    // characters matches no label, and when both settings are equal the label is a weight
    // label. Returns nullopt with a Spanish message for a label that must not be sold: shorter
    // than 12 characters, a prefix that matches neither setting (a badly set scale would
    // otherwise charge a whole unit or kilogram; the message is kPrefijosDesconocidos), an amount
    // that is not five digits, or an amount of zero.
    static std::optional<ScaleLabel> parse(const QString &text, const QString &unitsPrefix,
                                           const QString &weightPrefix, QString *error);
};
