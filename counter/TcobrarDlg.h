#pragma once

#include "Checkout.h"

#include <QDialog>

class OpenSale;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RadioGroup;

// The payment dialog: how the customer pays and the change; OK gives back the payment (option,
// amounts, and whether "Imprimir Ticket" is ticked) and the caller closes the sale with it. The
// counter stays usable meanwhile, so every step reads the sale's total of that moment and the
// change follows lines added or removed. OK with less tendered than the total asks first. A kind
// that takes no money shows no amounts and is stored without a payment. The dialog stays up until
// the caller accepts it, so OK can be pressed again after an error. The change stays on the main
// window's display after the sale is stored, for the cashier to count it out.
class TcobrarDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TcobrarDlg(const OpenSale &sale, QWidget *parent = nullptr);

    QCheckBox *Chk1;
    RadioGroup *Ropcionpago;
    QLabel *LPagotarj;
    QLineEdit *EpagoTarj;
    QLabel *Lefectivo;
    QLineEdit *ecobra;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;

    // The payment as the boxes hold it now.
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

private:
    // The open sale's kind takes no money (a quotation, a delivery note).
    bool sinCobro() const;
    void setOpcion(Payment::Opcion opcion);
    void writeBoxes();
    void cashEdited();
    void cardEdited();
    void showChange();
    bool amountsReadable() const;
    // What the visible amount boxes hold; a box that does not read as an amount counts as zero.
    Money entregado() const;

    const OpenSale &m_sale;
    QLabel *m_sinCobro;
    Payment m_payment;
    bool m_writing = false;
    bool m_guardando = false;
};

// Closes the sale with the payment the dialog gives back: the dialog shows it is busy while the
// sale is stored (another register may hold the same articles for a moment), closes once it is
// stored (the checkout's "guardada" must call dlg.ventaGuardada()), and on an error tells why
// and stays up with the sale still open.
void cobrarCon(TcobrarDlg &dlg, Checkout &checkout);
