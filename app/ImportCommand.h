#pragma once

#include <QSqlDatabase>
#include <QTextStream>

// "tarvo importar ARCHIVO AJUSTES.ini": the import of the articles window without windows, for a
// supplier's list that comes every week. Writes the summary (or why nothing was stored) and
// returns the program's exit code: 0 when articles were imported, 1 otherwise.
int importarDesdeLinea(const QSqlDatabase &db, const QString &file, const QString &settingsFile,
                       QTextStream &out, QTextStream &err);
