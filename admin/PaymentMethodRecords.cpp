#include "PaymentMethodRecords.h"

#include "DbError.h"
#include "Sql.h"

#include <algorithm>

PaymentMethodRecords::PaymentMethodRecords(QSqlDatabase db)
    : m_db(std::move(db))
{
}

std::vector<MedioPago> PaymentMethodRecords::lista() const
{
    return pagos::medios(m_db, false);
}

QString PaymentMethodRecords::checkedName(const QString &nombre, int id) const
{
    const QString n = nombre.simplified();
    if (n.isEmpty())
        throw DbError(QStringLiteral("Escriba el nombre del medio de pago."));
    if (n.size() > 40)
        throw DbError(QStringLiteral("El nombre de un medio de pago tiene a lo sumo 40 letras."));
    if (sql::firstValue(
            m_db,
            QStringLiteral(
                "SELECT 1 FROM MEDIOS_PAGO WHERE UPPER(NOMBRE) = UPPER(:n) AND ID <> :id"),
            {{QStringLiteral(":n"), n}, {QStringLiteral(":id"), id}})
            .isValid())
        throw DbError(QStringLiteral("Ya hay un medio de pago llamado «%1».").arg(n));
    return n;
}

int PaymentMethodRecords::agregar(const QString &nombre, TipoMedio tipo, bool cuotas)
{
    return sql::inTransaction(m_db, [&] {
        const bool efectivo = tipo == TipoMedio::Efectivo;
        return sql::firstValue(
                   m_db,
                   QStringLiteral(
                       "INSERT INTO MEDIOS_PAGO (ID, NOMBRE, TIPO, ABRE_CAJON, DA_VUELTO, CUOTAS, "
                       "ACTIVO, "
                       "ORDEN) VALUES (0, :n, :t, :cajon, :vuelto, :cuotas, 1, "
                       "(SELECT COALESCE(MAX(ORDEN), 0) + 1 FROM MEDIOS_PAGO)) RETURNING ID"),
                   {{QStringLiteral(":n"), checkedName(nombre, 0)},
                    {QStringLiteral(":t"), int(tipo)},
                    {QStringLiteral(":cajon"), efectivo ? 1 : 0},
                    {QStringLiteral(":vuelto"), efectivo ? 1 : 0},
                    {QStringLiteral(":cuotas"), cuotas && tipo == TipoMedio::Tarjeta ? 1 : 0}})
            .toInt();
    });
}

void PaymentMethodRecords::renombrar(int id, const QString &nombre)
{
    sql::inTransaction(m_db, [&] {
        sql::run(m_db, QStringLiteral("UPDATE MEDIOS_PAGO SET NOMBRE = :n WHERE ID = :id"),
                 {{QStringLiteral(":n"), checkedName(nombre, id)}, {QStringLiteral(":id"), id}});
    });
}

void PaymentMethodRecords::mover(int id, int paso)
{
    std::vector<MedioPago> todos = lista();
    const auto it = std::find_if(todos.begin(), todos.end(),
                                 [&](const MedioPago &m) { return m.id == id; });
    if (it == todos.end())
        return;
    const auto at = it - todos.begin();
    const auto other = at + paso;
    if (other < 0 || other >= qsizetype(todos.size()))
        return;
    std::swap(todos[at], todos[other]);
    // Numbered again 1, 2, ...: orders written by hand may repeat.
    sql::inTransaction(m_db, [&] {
        for (std::size_t i = 0; i < todos.size(); ++i)
            sql::run(m_db, QStringLiteral("UPDATE MEDIOS_PAGO SET ORDEN = :o WHERE ID = :id"),
                     {{QStringLiteral(":o"), int(i) + 1}, {QStringLiteral(":id"), todos[i].id}});
    });
}

void PaymentMethodRecords::activar(int id, bool activo)
{
    if (!activo && id == pagos::kEfectivo)
        throw DbError(
            QStringLiteral("El efectivo no se desactiva: una venta que no se paga de otro modo se "
                           "paga en efectivo."));
    sql::inTransaction(m_db, [&] {
        sql::run(m_db, QStringLiteral("UPDATE MEDIOS_PAGO SET ACTIVO = :a WHERE ID = :id"),
                 {{QStringLiteral(":a"), activo ? 1 : 0}, {QStringLiteral(":id"), id}});
    });
}

void PaymentMethodRecords::borrar(int id)
{
    if (id == pagos::kEfectivo)
        throw DbError(QStringLiteral(
            "El efectivo no se borra: una venta que no se paga de otro modo se paga en "
            "efectivo."));
    sql::inTransaction(m_db, [&] {
        if (sql::firstValue(m_db, QStringLiteral("SELECT 1 FROM PAGOS WHERE ID_MEDIO = :id ROWS 1"),
                            {{QStringLiteral(":id"), id}})
                .isValid()
            || sql::firstValue(
                   m_db,
                   QStringLiteral("SELECT 1 FROM CIERRES_CAJA_MEDIOS WHERE ID_MEDIO = :id ROWS 1"),
                   {{QStringLiteral(":id"), id}})
                   .isValid())
            throw DbError(
                QStringLiteral("Ese medio de pago ya se usó en pagos guardados y no se borra; "
                               "desactívelo para que no se ofrezca más."));
        sql::run(m_db, QStringLiteral("DELETE FROM MEDIOS_PAGO WHERE ID = :id"),
                 {{QStringLiteral(":id"), id}});
    });
}
