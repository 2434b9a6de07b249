#pragma once

#include "Checkout.h"
#include "Payment.h"
#include "PaymentMethods.h"

#include <QDialog>
#include <QSqlDatabase>

class OpenSale;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class RadioGroup;

// The payment dialog: how the customer pays and the change; OK gives back the payments (one per
// method, and whether "Imprimir Ticket" is ticked) and the caller closes the sale with them. Cash,
// card (the first active card method) and both keep their option and boxes; the other active
// methods are added to a list below with an amount, a reference and, for a method that takes
// them, instalments, and each can be removed before OK. The counter stays usable meanwhile, so
// every step reads the sale's total of that moment and the change follows lines added or
// removed. OK with less tendered than the total asks first; methods that give no change may not
// exceed the total, and the customer account takes a customer with an account within its limit
// (a Spanish message otherwise). A kind that takes no money shows no amounts and is stored
// without a payment. The dialog stays up until the caller accepts it, so OK can be pressed again
// after an error. The change stays on the main window's display after the sale is stored.
// The methods are read from db each time it shows; the account is read at OK.
class TcobrarDlg : public QDialog
{
    Q_OBJECT

public:
    TcobrarDlg(const OpenSale &sale, QSqlDatabase db, QWidget *parent = nullptr);

    // The payment as the boxes and the list hold it now.
    Cobro cobro() const;

    void OKBtnClick();
    // The dialog is busy while the sale is stored: disabled, with a waiting cursor.
    void guardando();
    // Busy no more (nothing happens when it was not).
    void dejarDeEsperar();
    // The sale is stored: the dialog closes. The checkout's "guardada" calls it.
    void ventaGuardada();

signals:
    // The change to show on the main window's change display ("" while an amount is unreadable).
    void cambioChanged(const QString &texto);
    // OK with a sale to close: the payment the customer made.
    void cobrado(const Cobro &cobro);
    void helpRequested();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The open sale's kind takes no money (a quotation, a delivery note).
    bool sinCobro() const;
    void loadMethods();
    void setOpcion(int opcion);
    void writeBoxes();
    void cashEdited();
    void cardEdited();
    void methodChosen();
    void addPayment();
    void removePayment();
    void showList();
    void showChange();
    bool amountsReadable() const;
    const MedioPago *medio(int id) const;
    // Why the payments cannot be taken (methods without change over the total, an account that
    // may not take the sale), after saying it; false when they can.
    bool refused(const std::vector<PagoLinea> &pagos);

    const OpenSale &m_sale;
    QSqlDatabase m_db;
    std::vector<MedioPago> m_medios; // the active ones
    int m_idTarjeta = 0;             // the card option's method; 0 without an active card method
    Payment m_payment;
    bool m_guardando = false;

    QCheckBox *Chk1;
    RadioGroup *Ropcionpago;
    QLabel *LPagotarj;
    QLineEdit *EpagoTarj;
    QLabel *Lefectivo;
    QLineEdit *ecobra;
    QLabel *m_sinCobro;
    QWidget *m_otros;
    QComboBox *CMedio;
    QLineEdit *EImporte;
    QLineEdit *EReferencia;
    QLabel *LCuotas;
    QSpinBox *ECuotas;
    QPushButton *BAgregar;
    QListWidget *LPagos;
    QPushButton *BQuitar;
    QLabel *LEntregado;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;
};

// Closes the sale with the payment the dialog gives back: the dialog shows it is busy while the
// sale is stored (another register may hold the same articles for a moment), closes once it is
// stored (the checkout's "guardada" must call dlg.ventaGuardada()), and on an error tells why
// and stays up with the sale still open.
void cobrarCon(TcobrarDlg &dlg, Checkout &checkout);
