#pragma once

#include <QDialog>
#include <QSqlDatabase>

#include <functional>

class QLineEdit;
class QPushButton;

// "Factura que corrige": the invoice a credit or debit note corrects, typed by its number or
// taken as the customer's last one. Either must be an electronic invoice of that customer; a
// refusal is told and the dialog stays.
class TFasociada : public QDialog
{
    Q_OBJECT

public:
    TFasociada(QSqlDatabase db, int idCliente, QWidget *parent = nullptr);

    // The invoice chosen (its IDF), once accepted.
    int idf() const { return m_idf; }

private:
    void take(const std::function<int()> &find);

    QSqlDatabase m_db;
    int m_idCliente;
    int m_idf = 0;

    QLineEdit *Enumero;
    QPushButton *Btn_aceptar;
    QPushButton *Btn_ultima;
    QPushButton *Btn_cancelar;
};
