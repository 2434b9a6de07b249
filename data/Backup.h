#pragma once

#include "DatabaseSettings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// Copies of the database in gbak format, written and restored by Firebird's backup service (the
// Services API of the client library), with the embedded engine or through the server named in
// the settings. The service runs where the database is, so file names are paths on that machine.
// Each call blocks until the service ends (call it from a worker thread to keep windows alive);
// errors throw DbError with the service's own text.
namespace backup {

// Told each line the service reports, on the calling thread.
using Progress = std::function<void(const QString &line)>;

// Whether a reported line says the service finished another table (for a progress bar).
bool finishesTable(const QString &line);

// Writes a backup of the database into target.
void write(const DatabaseSettings &settings, const QString &target, const Progress &progress = {});
// Restores the backup source into the new database file target (the service refuses to
// overwrite an existing file).
void restore(const DatabaseSettings &settings, const QString &source, const QString &target,
             const Progress &progress = {});

// The file name of a copy of database taken at `when`: its base name, date and time, suffix.
QString fileName(const QString &database, const QDateTime &when, const QString &suffix);
// The folder the copies of the program go to: "Copias" in the data folder, made when missing.
QString folder();
// Removes the oldest copies (named by fileName, ".fbk") in the folder beyond the newest `keep`;
// returns the paths removed.
QStringList prune(const QString &folder, int keep);

// The path part of a database name ("host:/path" or a plain path).
QString pathOf(const DatabaseSettings &settings);
// The database name for another file on the same engine (same host).
QString onSameEngine(const DatabaseSettings &settings, const QString &path);

} // namespace backup
