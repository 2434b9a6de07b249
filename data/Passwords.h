#pragma once

#include <QString>

// Login passwords are kept as Argon2id hash strings (libsodium); never in the clear.
namespace passwords {

QString hash(const QString &password);
bool verify(const QString &storedHash, const QString &password);
// True for a stored value that is a hash string rather than a password of an older database.
bool isHash(const QString &stored);

} // namespace passwords
