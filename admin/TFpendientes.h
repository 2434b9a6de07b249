#pragma once

#include "PendingDocuments.h"

#include <QDialog>
#include <QList>
#include <QSqlDatabase>

class QLabel;
class QPushButton;
class QTableWidget;

// "Comprobantes pendientes de CAE": every register's documents still without the authority's
// approval, pending or rejected, each as the shop knows it (kind and number, date, customer,
// total). Below the list, the chosen one's whole observation from the authority and what to do,
// with buttons that open where the mending is done: the customer, the shop's data or this
// register's invoicing settings (the program opens those windows). The send buttons ask the
// queue, through reenvioPedido, to send the selected ones or all of them again; showing the
// window, "&Actualizar" or the program after each answer read the list again.
class TFpendientes : public QDialog
{
    Q_OBJECT

public:
    explicit TFpendientes(QSqlDatabase db, QWidget *parent = nullptr);

public slots:
    // Reads the list again, keeping the chosen document; false (with a message) when the
    // database could not be read.
    bool actualizar();

signals:
    // Send these documents (their IDF) to the authority again.
    void reenvioPedido(const QList<int> &idfs);
    // Open the customer of the chosen document, the shop's data, the invoicing settings.
    void clienteRequested(int idCliente);
    void empresaRequested();
    void facturaRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showChosen();
    void send(const QList<int> &idfs);

    QList<PendingDocument> m_docs; // the rows shown, in order
    QSqlDatabase m_db;

    QTableWidget *lista;
    QLabel *LDetalle;
    QPushButton *Btn_cliente;
    QPushButton *Btn_empresa;
    QPushButton *Btn_factura;
    QPushButton *Btn_enviar;
    QPushButton *Btn_todos;
    QPushButton *Btn_actualizar;
    QPushButton *Btn_cerrar;
};
