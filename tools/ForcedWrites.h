#pragma once

#include <QString>

// Turns Firebird's forced writes of a database file on or off with gfix; nobody may have the
// file open. With them on (as a new database has them), every page a commit changed reaches the
// disk before the commit returns. Throws DbError.
void setForcedWrites(const QString &file, bool on);
