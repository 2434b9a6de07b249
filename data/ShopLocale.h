#pragma once

#include <QString>

class QDate;

// Numbers and dates are written as a shop in Argentina writes them, whatever the machine's
// language: amounts with a decimal comma, dates as 13/12/2026. Qt carries this locale's data
// itself, so nothing needs installing on the machine.
namespace shoplocale {

// Makes Spanish (Argentina) the locale of every QLocale() that names none. Called once at start,
// before any window or number is made.
void use();

// How dates are printed and typed: day, month and four-digit year, "13/12/2026".
inline const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// A date as printed and shown, in kDateFormat.
QString date(const QDate &d);

} // namespace shoplocale
