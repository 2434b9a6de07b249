#pragma once

#include "CustomerRecords.h"
#include "RecordWindow.h"

class AccountPanel;
class Options;
struct Usuario;

// "Clientes": the customers, one at a time, with a search box that narrows them as the user types
// and a list of the ones found; below, the shown customer's current account (AccountPanel).
class TFclientes : public OwningRecordWindow<CustomerRecords>
{
    Q_OBJECT

public:
    // A payment received is stored with the register the options name and that operator.
    TFclientes(QSqlDatabase db, const Options &options, const Usuario &operador,
               QWidget *parent = nullptr);

    // Shows that customer (the whole list, if a search narrowed it); a customer being typed
    // stays on screen.
    void mostrarCliente(int id);

signals:
    // A payment received was stored as this receipt: print it.
    void reciboGuardado(int idRecibo);
    // "Saldos": the customers' balances.
    void saldosRequested();

private:
    AccountPanel *m_cuenta;

    QLineEdit *Ebusca;
    QTableView *lista;
};
