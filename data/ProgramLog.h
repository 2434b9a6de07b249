#pragma once

#include <QString>

// The program's log: tarvo.log in the data folder, readable by its owner only. Every message of
// the program and of Qt goes there with its time (the database engine's own text of an error the
// user was told about in Spanish, for example), and no longer to the standard error, which the
// command line keeps for the shop's Spanish sentences.
// When the file passes kMaxBytes it becomes tarvo.log.1, replacing the one before, so two files
// at most are kept.
namespace programlog {

inline constexpr qint64 kMaxBytes = 1 << 20;

// Sends Qt's messages to the log from now on; once at start, after the data folder is known.
void install();

QString path();

} // namespace programlog
