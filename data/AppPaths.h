#pragma once

#include <QString>

// The data folder holds the database file, the settings file, the logo and the help folder.
// It is $TARVO_HOME when set, otherwise the user's application data folder for
// organisation "Velmira" and application "Tarvo". It is created when missing, open to its owner
// only; an existing one that other users may enter or read is closed to them (its group keeps its
// access), with a line in the log.
namespace AppPaths {

QString dataFolder();
QString filePath(const QString &name);
QString settingsFile(); // Tarvo.ini
QString logoFile();     // logo.jpg

} // namespace AppPaths
