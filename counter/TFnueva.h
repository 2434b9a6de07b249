#pragma once

#include "Customers.h"

#include <QDialog>

class OpenSale;
class QComboBox;
class QLabel;
class QPushButton;

// The new-document dialog: the cashier picks a customer and the kind of document of the open
// sale. A document button sets the sale's letter and customer and closes; the lines stay.
class TFnueva : public QDialog
{
    Q_OBJECT

public:
    TFnueva(QSqlDatabase db, OpenSale &sale, QWidget *parent = nullptr);

    QComboBox *apellidocli;
    QPushButton *DBAdvGlowButton2; // previous customer
    QPushButton *DBAdvGlowButton1; // next customer
    QLabel *DBText1;
    QPushButton *Btn_cerrar;

    // Chooses the document kind of the letter for the open sale, with the customer shown.
    void chooseDocument(const QString &letra);

signals:
    // The status text of the chosen kind, for the main window's status field.
    void documentChosen(const QString &estado);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showCustomer(int index);

    QSqlDatabase m_db;
    OpenSale &m_sale;
    QList<Cliente> m_clientes;
    int m_index = -1;
};
