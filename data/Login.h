#pragma once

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

// Checks a name (matched exactly) and a password against USUARIOS; the first row by ID decides
// when two users share a name. A name that matches no user is refused whatever the password.
// A password still stored in the clear (an older database) is replaced by its hash on success.
// Throws DbError when the database cannot be read.
std::optional<Usuario> check(const QSqlDatabase &db, const QString &nombre, const QString &clave);

// Replaces every clear-text password in USUARIOS by its hash (used when a database is created).
void hashClearPasswords(const QSqlDatabase &db);

} // namespace login
