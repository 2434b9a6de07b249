#pragma once

#include "FiscalDocument.h"
#include "SaleLine.h"

#include <QDialog>
#include <QSqlDatabase>

#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Factura que corrige": the invoice a credit or debit note corrects, typed as its paper shows it
// with its kind, chosen from the customer's invoices, or taken as the customer's last one. Each
// must be an electronic invoice of that customer; a refusal is told and the dialog stays. The
// invoice's lines are listed to tick those the customer returns: they become the note's lines.
class TFasociada : public QDialog
{
    Q_OBJECT

public:
    // vatCharging: whether the shop charges VAT, which says the kinds of invoice it issued.
    TFasociada(QSqlDatabase db, int idCliente, bool vatCharging, QWidget *parent = nullptr);

    // The invoice chosen (its IDF), once accepted.
    int idf() const { return m_idf; }
    // Its lines the cashier ticked, in the invoice's order.
    QList<SaleLine> lineasMarcadas() const;

private:
    // Finds an invoice and shows its lines; false, told, when none is found.
    bool take(const std::function<int()> &find);
    bool findTyped();
    void showInvoice(int idf);

    QSqlDatabase m_db;
    int m_idCliente;
    int m_idf = 0;
    QList<fiscalDocument::FacturaCorregible> m_facturas;
    QList<SaleLine> m_lineas; // of the invoice shown
    QString m_buscado;        // the text and kind whose invoice is shown

    QComboBox *Ctipo;
    QLineEdit *Enumero;
    QListWidget *Lfacturas;
    QListWidget *Llineas;
    QPushButton *Btn_buscar;
    QPushButton *Btn_aceptar;
    QPushButton *Btn_ultima;
    QPushButton *Btn_cancelar;
};
