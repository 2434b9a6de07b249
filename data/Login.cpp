/*
 * Checks a user's name and password against USUARIOS inside one transaction. A stored clear
 * password that matches is replaced by its hash at that login, and hashClearPasswords hashes every
 * clear one left. An unknown name is still verified against a fixed hash, so it goes through the
 * same verification work as a wrong password. New passwords are checked by checkNewPassword and
 * stored hashed by setPassword.
 */
#include "Login.h"

#include "Passwords.h"
#include "Sql.h"

#include <QList>

bool Usuario::esAdministrador() const
{
    // Blanks around the type and its case are ignored.
    return tipo.trimmed().compare(QLatin1String("ADMINISTRADOR"), Qt::CaseInsensitive) == 0;
}

namespace login {

namespace {
// Checked against when the name is unknown. Made once, on the first unknown name.
const QString &dummyHash()
{
    static const QString h = passwords::hash(QStringLiteral("no es la clave de nadie"));
    return h;
}

void storeHash(const QSqlDatabase &db, int id, const QString &clave)
{
    QSqlQuery upd = sql::prepare(db,
                                 QStringLiteral("UPDATE USUARIOS SET CLAVE = :h WHERE ID = :id"));
    upd.bindValue(QStringLiteral(":h"), passwords::hash(clave));
    upd.bindValue(QStringLiteral(":id"), id);
    sql::exec(upd);
}
} // namespace

std::optional<Usuario> check(const QSqlDatabase &db, const QString &nombre, const QString &clave)
{
    return sql::inTransaction(db, [&]() -> std::optional<Usuario> {
        QSqlQuery q = sql::prepare(
            db,
            QStringLiteral(
                "SELECT ID, NOMBRE, TIPO, CLAVE FROM USUARIOS WHERE NOMBRE = :Nom ORDER BY ID"));
        q.bindValue(QStringLiteral(":Nom"), nombre);
        sql::exec(q);
        // The database ignores trailing blanks when comparing; the name must match exactly.
        bool found = false;
        while (!found && q.next())
            found = q.value(1).toString() == nombre;
        if (!found) {
            passwords::verify(dummyHash(), clave);
            return std::nullopt;
        }
        Usuario u{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
        const QString stored = q.value(3).toString();
        // The query is finished before storeHash runs another statement in the same transaction.
        q.finish();
        // A value that is not a hash is a clear password; it is compared as it is, and on a match
        // it is replaced by its hash.
        if (passwords::isHash(stored))
            return passwords::verify(stored, clave) ? std::optional(u) : std::nullopt;
        if (stored != clave)
            return std::nullopt;
        storeHash(db, u.id, clave);
        return u;
    });
}

void hashClearPasswords(const QSqlDatabase &db)
{
    sql::inTransaction(db, [&] {
        QList<QPair<int, QString>> clear;
        {
            QSqlQuery q = sql::prepare(
                db, QStringLiteral("SELECT ID, CLAVE FROM USUARIOS WHERE CLAVE IS NOT NULL"));
            sql::exec(q);
            // Rows are collected first and updated only after the query is closed.
            while (q.next()) {
                if (!passwords::isHash(q.value(1).toString()))
                    clear.append({q.value(0).toInt(), q.value(1).toString()});
            }
        }
        for (const auto &[id, clave] : clear)
            storeHash(db, id, clave);
    });
}

QString checkNewPassword(const QString &clave, const QString &repeticion)
{
    if (clave.isEmpty())
        return QStringLiteral("Ingrese la clave nueva.");
    if (clave != repeticion)
        return QStringLiteral("La clave y su repetición no coinciden.");
    // The initial password is refused, since everyone knows it.
    if (clave == kClaveInicial)
        return QStringLiteral("La clave %1 la conocen todos: elija otra.").arg(kClaveInicial);
    return {};
}

void setPassword(const QSqlDatabase &db, int id, const QString &clave)
{
    sql::inTransaction(db, [&] { storeHash(db, id, clave); });
}

} // namespace login
