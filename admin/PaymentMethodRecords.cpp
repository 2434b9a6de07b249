/*
 * Maintains the MEDIOS_PAGO table of payment methods: it adds, edits, reorders, activates and
 * deletes them. Each write runs inside sql::inTransaction, and each refusal is thrown as a DbError
 * with a message for the user. checkedName() normalizes and checks the name for agregar() and
 * modificar(). used() tells whether any payment or till closing refers to a method, which blocks
 * deleting it and blocks type changes to or from cash or current account. The method
 * pagos::kEfectivo cannot be deleted, deactivated or given another type.
 */
#include "PaymentMethodRecords.h"

#include "DbError.h"
#include "Sql.h"

#include <algorithm>

const QStringList &PaymentMethodRecords::kindNames()
{
    // The position of each name is the TipoMedio value it names, since modificar() looks names up
    // with kindNames().value(int(tipo)).
    static const QStringList names{
        QStringLiteral("Efectivo"),         QStringLiteral("Tarjeta"),
        QStringLiteral("Transferencia"),    QStringLiteral("Billetera (QR)"),
        QStringLiteral("Cuenta corriente"), QStringLiteral("Otro")};
    return names;
}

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
    // simplified() trims the name and collapses inner spaces, so "  Tarjeta   débito " becomes
    // "Tarjeta débito". The 40-letter limit and the duplicate check apply to that form, and the
    // duplicate check ignores case and skips the row with the given id.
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
        // ORDEN is one more than the highest order, so a new method goes last, and it gets 1 in an
        // empty table. The drawer and the change are on only for cash, and instalments are kept
        // only for cards.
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

namespace {

// The kinds the past is read by: the till's cash and the customers' balances.
bool readsThePast(TipoMedio tipo)
{
    return tipo == TipoMedio::Efectivo || tipo == TipoMedio::CuentaCorriente;
}

} // namespace

bool PaymentMethodRecords::used(int id) const
{
    // ROWS 1 stops each query at the first match. The second query runs only when no payment uses
    // the method.
    return sql::firstValue(m_db, QStringLiteral("SELECT 1 FROM PAGOS WHERE ID_MEDIO = :id ROWS 1"),
                           {{QStringLiteral(":id"), id}})
               .isValid()
           || sql::firstValue(
                  m_db,
                  QStringLiteral("SELECT 1 FROM CIERRES_CAJA_MEDIOS WHERE ID_MEDIO = :id ROWS 1"),
                  {{QStringLiteral(":id"), id}})
                  .isValid();
}

void PaymentMethodRecords::modificar(int id, const QString &nombre, TipoMedio tipo, bool cuotas)
{
    sql::inTransaction(m_db, [&] {
        const QVariant before = sql::firstValue(
            m_db, QStringLiteral("SELECT TIPO FROM MEDIOS_PAGO WHERE ID = :id"),
            {{QStringLiteral(":id"), id}});
        // The current type is read inside the transaction, and a missing row means no method was
        // chosen.
        if (!before.isValid())
            throw DbError(QStringLiteral("Elija el medio de pago a modificar."));
        const auto was = TipoMedio(before.toInt());
        const QString n = checkedName(nombre, id);
        if (was != tipo) {
            if (id == pagos::kEfectivo)
                throw DbError(QStringLiteral(
                    "El efectivo sigue siendo efectivo: una venta que no se paga de otro modo se "
                    "paga en efectivo."));
            // A change between kinds that neither reads the past is allowed even after use. For
            // example, Tarjeta to Transferencia is allowed, but Tarjeta to Efectivo is refused
            // once used() is true.
            if ((readsThePast(was) || readsThePast(tipo)) && used(id))
                throw DbError(
                    QStringLiteral("«%1» ya se usó en pagos guardados: su tipo no puede pasar de "
                                   "«%2» a «%3», porque cambiaría el efectivo de los cierres o "
                                   "las cuentas corrientes ya registradas. Agregue un medio de "
                                   "pago nuevo del tipo «%3» y desactive este.")
                        .arg(n, kindNames().value(int(was)), kindNames().value(int(tipo))));
        }
        sql::run(
            m_db,
            QStringLiteral("UPDATE MEDIOS_PAGO SET NOMBRE = :n, CUOTAS = :cuotas WHERE ID = :id"),
            {{QStringLiteral(":n"), n},
             {QStringLiteral(":cuotas"), cuotas && tipo == TipoMedio::Tarjeta ? 1 : 0},
             {QStringLiteral(":id"), id}});
        // The drawer and the change follow a new kind as they do a new method's.
        if (was != tipo) {
            const bool efectivo = tipo == TipoMedio::Efectivo;
            sql::run(m_db,
                     QStringLiteral("UPDATE MEDIOS_PAGO SET TIPO = :t, ABRE_CAJON = :cajon, "
                                    "DA_VUELTO = :vuelto WHERE ID = :id"),
                     {{QStringLiteral(":t"), int(tipo)},
                      {QStringLiteral(":cajon"), efectivo ? 1 : 0},
                      {QStringLiteral(":vuelto"), efectivo ? 1 : 0},
                      {QStringLiteral(":id"), id}});
        }
    });
}

void PaymentMethodRecords::mover(int id, int paso)
{
    // The new order is the order lista() returns. An unknown id, or a step that leaves the list,
    // such as -1 on the first method, changes nothing.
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
        // For example, ids in the order [3, 1, 5] with mover(5, -1) become [3, 5, 1], and each
        // gets ORDEN 1, 2 and 3 in one transaction.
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
    // Cash is refused before the transaction starts, while the check for use runs inside it,
    // together with the delete.
    if (id == pagos::kEfectivo)
        throw DbError(QStringLiteral(
            "El efectivo no se borra: una venta que no se paga de otro modo se paga en "
            "efectivo."));
    sql::inTransaction(m_db, [&] {
        if (used(id))
            throw DbError(
                QStringLiteral("Ese medio de pago ya se usó en pagos guardados y no se borra; "
                               "desactívelo para que no se ofrezca más."));
        sql::run(m_db, QStringLiteral("DELETE FROM MEDIOS_PAGO WHERE ID = :id"),
                 {{QStringLiteral(":id"), id}});
    });
}
