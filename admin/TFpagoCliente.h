#pragma once

#include "CustomerAccount.h"

#include <QDialog>
#include <QSqlDatabase>

#include <vector>

class AccountPanel;
class Options;
class QComboBox;
class QLabel;
struct Usuario;

// "Pago de cliente" (F8 at the counter): the cashier chooses one of the customers who owe on
// their current account and registers the payment received, as "Registrar pago" of the customers
// window does, without the customers' maintenance an administrator keeps.
class TFpagoCliente : public QDialog
{
    Q_OBJECT

public:
    TFpagoCliente(QSqlDatabase db, const Options &options, const Usuario &operador,
                  QWidget *parent = nullptr);

signals:
    void reciboGuardado(int idRecibo);
    void saldosRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Lists the customers who owe now, keeping the one chosen when still there.
    void loadCustomers();
    void customerChosen();

    QSqlDatabase m_db;
    std::vector<customerAccount::CustomerBalance> m_owing; // as the box lists them
    QComboBox *m_cliente;
    QLabel *m_nadie;
    AccountPanel *m_cuenta;
};
