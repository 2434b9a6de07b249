/*
 * Wraps a RecordModel over USUARIOS whose save hook, check, is given each insert, update or delete
 * as it is saved. A non-empty string refuses the change with that message; an empty one lets it
 * through. check may rewrite the change: it upper-cases NOMBRE and, when a password is due, adds
 * CLAVE as a hash. The pending password is set through setClaveNueva and cleared when the model
 * returns to Browse.
 */
#include "UserAccounts.h"

#include "Passwords.h"
#include "Sql.h"

const QStringList UserAccounts::kTipos{QStringLiteral("VENDEDOR"), QStringLiteral("ADMINISTRADOR")};

UserAccounts::UserAccounts(QSqlDatabase db, const Usuario &sesion)
    : m_sesion(sesion)
    , m_model(std::move(db),
              {QStringLiteral("USUARIOS"),
               {QStringLiteral("ID"), QStringLiteral("NOMBRE"), QStringLiteral("TIPO")},
               QStringLiteral("ID"),
               QStringLiteral("ID")})
{
    m_model.setSaveHook(
        [this](const QSqlDatabase &db, RecordModel::Change &change) { return check(db, change); });
    // Clearing the password on every return to Browse keeps a password typed for one row from
    // being saved onto the next.
    QObject::connect(&m_model, &RecordModel::stateChanged, [this](RecordModel::State state) {
        if (state == RecordModel::State::Browse)
            setClaveNueva({}, {});
    });
}

void UserAccounts::setClaveNueva(const QString &clave, const QString &repeticion)
{
    m_clave = clave;
    m_repeticion = repeticion;
}

QString UserAccounts::check(const QSqlDatabase &db, RecordModel::Change &change)
{
    using Change = RecordModel::Change;
    // Taken from the row as loaded; an insert with no original ID reads as 0.
    const int id = change.original.value(QStringLiteral("ID")).toInt();
    if (change.kind == Change::Delete && id == m_sesion.id)
        return QStringLiteral("No puede eliminar el usuario con el que ingresó.");
    const QString nombre =
        change.values.value(QStringLiteral("NOMBRE")).toString().trimmed().toUpper();
    if (change.kind != Change::Delete) {
        // The login upper-cases what is typed: a name stored otherwise could never log in.
        if (nombre.isEmpty())
            return QStringLiteral("Ingrese el nombre del usuario.");
        change.values.insert(QStringLiteral("NOMBRE"), nombre);
        // An update changes the hash only when either password field was filled in; otherwise
        // CLAVE stays out of the change and the stored hash is kept.
        if (change.kind == Change::Insert || !m_clave.isEmpty() || !m_repeticion.isEmpty()) {
            const QString problem = login::checkNewPassword(m_clave, m_repeticion);
            if (!problem.isEmpty())
                return problem;
            change.values.insert(QStringLiteral("CLAVE"), passwords::hash(m_clave));
        }
    }
    // Starts from the row as it will be saved, where a delete counts for nothing, then ORs in
    // every other row. Demoting the only ADMINISTRADOR to VENDEDOR skips that row in the loop,
    // finds no other administrator, and is refused.
    bool administrador = change.kind != Change::Delete
                         && Usuario{id, nombre,
                                    change.values.value(QStringLiteral("TIPO")).toString()}
                                .esAdministrador();
    QSqlQuery q = sql::prepare(db, QStringLiteral("SELECT ID, NOMBRE, TIPO FROM USUARIOS"));
    sql::exec(q);
    while (q.next()) {
        const Usuario other{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
        // On an update or delete the row's own stored copy is skipped, so saving a user under its
        // current name is no clash.
        if (change.kind != Change::Insert && other.id == id)
            continue;
        if (change.kind != Change::Delete && other.nombre.trimmed() == nombre)
            return QStringLiteral("Ya existe un usuario con el nombre «%1».").arg(nombre);
        administrador = administrador || other.esAdministrador();
    }
    if (!administrador)
        return QStringLiteral("Debe quedar al menos un usuario ADMINISTRADOR.");
    if (change.kind == Change::Delete) {
        // The sales reports find their operator through this row.
        QSqlQuery docs = sql::prepare(
            db, QStringLiteral("SELECT FIRST 1 1 FROM DOCUMENTOS WHERE ID_OPERADOR = :id"));
        docs.bindValue(QStringLiteral(":id"), id);
        sql::exec(docs);
        // One row is enough: the only question is whether any document names this operator.
        if (docs.next())
            return QStringLiteral("El usuario registró ventas guardadas: no se puede eliminar.");
    }
    return {};
}
