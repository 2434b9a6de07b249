#pragma once

#include "Decimal.h"

#include <QSqlDatabase>
#include <QWidget>

class Options;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
struct Usuario;

// The current account of the customer the customers window shows: the balance, the movements
// with the running balance, and "Registrar pago", which stores a payment received as a receipt
// (register and operator from those given) and hands it on through reciboGuardado.
class AccountPanel : public QWidget
{
    Q_OBJECT

public:
    AccountPanel(QSqlDatabase db, const Options &options, const Usuario &operador,
                 QWidget *parent = nullptr);

    // Shows the account of that customer (0: none, as while a new one is typed).
    void showCustomer(int idCliente, const QString &apellidos, const QString &nombres);

    void registrarPago();

signals:
    void reciboGuardado(int idRecibo);
    void saldosRequested();

private:
    void load();

    QSqlDatabase m_db;
    const Options &m_options;
    const Usuario &m_operador;
    int m_idCliente = 0;
    QString m_apellidos;
    QString m_nombres;
    Money m_saldo;
    QLineEdit *m_saldoBox;
    QTableView *m_movimientos;
    QStandardItemModel *m_model;
    QPushButton *m_pago;
};
