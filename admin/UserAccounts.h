#pragma once

#include "Login.h"
#include "RecordModel.h"

// The users of the program as the users window edits them. The stored password hash is never
// loaded: a new password is given beside the row (twice) and saved as its hash; none keeps the
// old one. Refused, with a Spanish sentence: an empty name, a name another user has (the login
// finds users by name), a new user without password, a change or delete that leaves no
// ADMINISTRADOR, deleting the user logged in or one who recorded sales.
class UserAccounts
{
public:
    static const QStringList kTipos;

    // sesion: the user logged in, read at every delete.
    UserAccounts(QSqlDatabase db, const Usuario &sesion);

    RecordModel &model() { return m_model; }
    // The new password for the row being edited and its repetition; cleared by every save.
    void setClaveNueva(const QString &clave, const QString &repeticion);

private:
    QString check(const QSqlDatabase &db, RecordModel::Change &change);

    const Usuario &m_sesion;
    RecordModel m_model;
    QString m_clave;
    QString m_repeticion;
};
