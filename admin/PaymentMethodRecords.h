#pragma once

#include "PaymentMethods.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

// The rules of the payment methods' maintenance ("Medios de pago"), each action one short
// transaction. A method with payments is never deleted, only deactivated; the shipped cash
// method stays active and cash, since a sale paid in no other way is paid with it. A refused or
// failed
// action throws DbError with a Spanish sentence and changes nothing. Cash opens the drawer and
// gives change; only a card takes instalments.
class PaymentMethodRecords
{
public:
    // The kinds' names, in the order of TipoMedio.
    static const QStringList &kindNames();

    explicit PaymentMethodRecords(QSqlDatabase db);

    // Every method, active or not, in their order.
    std::vector<MedioPago> lista() const;
    // A new active method at the end of the order; cash opens the drawer and gives change, a
    // credit card takes instalments. Returns its id.
    int agregar(const QString &nombre, TipoMedio tipo, bool cuotas = false);
    // A new name, kind and instalments. The kind of a method with stored payments or closings
    // stays when it is or would become cash or a customer's account: the till's cash and the
    // customers' balances are read from that kind, and would change for the past.
    void modificar(int id, const QString &nombre, TipoMedio tipo, bool cuotas);
    // One place up (-1) or down (+1) in the order; nothing at either end.
    void mover(int id, int paso);
    void activar(int id, bool activo);
    void borrar(int id);

private:
    QString checkedName(const QString &nombre, int id) const;
    // Stored payments or closings name it; inside the caller's transaction.
    bool used(int id) const;

    QSqlDatabase m_db;
};
