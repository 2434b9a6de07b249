#pragma once

#include "IniFile.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

// The user who logged in, kept for the whole run: recorded as the operator of every sale,
// and the user type decides who may open the configuration.
struct Usuario
{
    int id = 0;
    QString nombre;
    QString tipo;

    bool esAdministrador() const;
};

namespace login {

// The first password of a new database, known to everybody: whoever logs in with it must choose
// another before the counter opens.
inline const QString kClaveInicial = QStringLiteral("958");

// What the login dialog proposes, from section "Login" of the settings file. A password is
// proposed only when the file names one.
inline const IniKey kUsuarioPropuesto{QStringLiteral("Login"), QStringLiteral("Usuario"),
                                      QStringLiteral("ADM")};
inline const IniKey kClavePropuesta{QStringLiteral("Login"), QStringLiteral("Clave"), QString()};

// Checks a name (matched exactly) and a password against USUARIOS; the first row by ID decides
// when two users share a name. A name that matches no user is refused whatever the password,
// after as long a check as a wrong password takes, so the time does not tell which names exist.
// A password still stored in the clear (an older database) is replaced by its hash on success.
// Throws DbError when the database cannot be read.
std::optional<Usuario> check(const QSqlDatabase &db, const QString &nombre, const QString &clave);

// Why a new password (typed twice) cannot be used, in Spanish; empty when it can.
QString checkNewPassword(const QString &clave, const QString &repeticion);
// Stores the hash of a new password for the user id. Throws DbError.
void setPassword(const QSqlDatabase &db, int id, const QString &clave);

// Replaces every clear-text password in USUARIOS by its hash (used when a database is created).
void hashClearPasswords(const QSqlDatabase &db);

} // namespace login
