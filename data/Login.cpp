#include "Login.h"

#include "Passwords.h"
#include "Sql.h"

#include <QList>

bool Usuario::esAdministrador() const
{
    return tipo.trimmed().compare(QLatin1String("ADMINISTRADOR"), Qt::CaseInsensitive) == 0;
}

namespace login {

std::optional<Usuario> check(const QSqlDatabase &db, const QString &nombre, const QString &clave)
{
    return sql::inTransaction(db, [&]() -> std::optional<Usuario> {
        QSqlQuery q = sql::prepare(
            db, QStringLiteral("SELECT ID, NOMBRE, TIPO, CLAVE FROM USUARIOS WHERE NOMBRE = :Nom ORDER BY ID"));
        q.bindValue(QStringLiteral(":Nom"), nombre);
        sql::exec(q);
        // The database ignores trailing blanks when comparing; the name must match exactly.
        bool found = false;
        while (!found && q.next())
            found = q.value(1).toString() == nombre;
        if (!found)
            return std::nullopt;
        Usuario u{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
        const QString stored = q.value(3).toString();
        q.finish();
        if (passwords::isHash(stored))
            return passwords::verify(stored, clave) ? std::optional(u) : std::nullopt;
        if (stored != clave)
            return std::nullopt;
        QSqlQuery upd = sql::prepare(db, QStringLiteral("UPDATE USUARIOS SET CLAVE = :h WHERE ID = :id"));
        upd.bindValue(QStringLiteral(":h"), passwords::hash(clave));
        upd.bindValue(QStringLiteral(":id"), u.id);
        sql::exec(upd);
        return u;
    });
}

void hashClearPasswords(const QSqlDatabase &db)
{
    sql::inTransaction(db, [&] {
        QList<QPair<int, QString>> clear;
        {
            QSqlQuery q = sql::prepare(db, QStringLiteral("SELECT ID, CLAVE FROM USUARIOS WHERE CLAVE IS NOT NULL"));
            sql::exec(q);
            while (q.next()) {
                if (!passwords::isHash(q.value(1).toString()))
                    clear.append({q.value(0).toInt(), q.value(1).toString()});
            }
        }
        for (const auto &[id, clave] : clear) {
            QSqlQuery upd = sql::prepare(db, QStringLiteral("UPDATE USUARIOS SET CLAVE = :h WHERE ID = :id"));
            upd.bindValue(QStringLiteral(":h"), passwords::hash(clave));
            upd.bindValue(QStringLiteral(":id"), id);
            sql::exec(upd);
        }
    });
}

} // namespace login
