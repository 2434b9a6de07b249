#pragma once

#include <QByteArray>
#include <QString>

// Files that may hold secrets (the settings file with the server password, the ticket design):
// readable by their owner only, and written whole or not at all.
namespace privatefile {

// Writes bytes into path through a temporary file that replaces the old one only when every byte
// reached the disk; a full disk leaves the old file as it was. The file gets mode 0600.
// Returns false with the system's reason when nothing was replaced.
bool write(const QString &path, const QByteArray &bytes, QString *error);

// Creates the folder (and its parents) when missing, the folder itself with mode 0700.
bool makeFolder(const QString &path);

} // namespace privatefile
