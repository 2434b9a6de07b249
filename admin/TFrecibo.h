#pragma once

#include "PaymentMethods.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLineEdit;

// "Registrar pago": a payment received on a customer's account, with one method, its amount and
// a reference (a transfer's number, a card's last four digits). OK is refused, with the reason,
// while the amount is not above zero; the dialog gives the payment back and stores nothing.
class TFrecibo : public QDialog
{
    Q_OBJECT

public:
    // medios: the methods the customer may pay with, in the order offered.
    TFrecibo(std::vector<MedioPago> medios, const QString &cliente, Money saldo,
             QWidget *parent = nullptr);

    // What was entered; meaningful once the dialog was accepted.
    PagoLinea pago() const;

    void accept() override;

private:
    std::vector<MedioPago> m_medios;
    QComboBox *m_medio;
    QLineEdit *m_importe;
    QLineEdit *m_referencia;
};
