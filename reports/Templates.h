#pragma once

#include "ReportTemplate.h"

#include <QString>

#include <optional>

// Where templates come from: the built-in ones are resources of the program; the ticket may be
// redesigned by the user and saved in the data folder, where every later run finds it.
namespace reports {

inline const QString kTicketTemplate = QStringLiteral("frxReport1");

// What a template prints, as the shop calls it ("Ventas por fecha" for "frxventas"): previews,
// print jobs and proposed file names say this, never the template's name. A template missing from
// the table keeps its name.
QString templateTitle(const QString &name);

// The built-in template of that name; null with a Spanish reason when there is none.
std::optional<ReportTemplate> builtInTemplate(const QString &name, QString *error);

// The ticket design file in the data folder.
QString savedTicketPath();

// The template a document prints on: for the ticket the saved design when there is one (a
// design file that cannot be read is reported with qWarning and the built-in one is used, so a
// broken file never stops the tickets; a design that does not print how the sale was paid gets
// the built-in bands that do), otherwise the built-in template.
std::optional<ReportTemplate> documentTemplate(const QString &name, QString *error);

// Saves the ticket design for this and every later run. The built-in design is saved by
// removing the file, so the program's own design applies again. False with a Spanish reason.
bool saveTicketTemplate(const ReportTemplate &layout, QString *error);

} // namespace reports
