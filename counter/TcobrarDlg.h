#pragma once

#include "Login.h"
#include "Payment.h"
#include "SaleStore.h"

#include <QDialog>
#include <functional>

class OpenSale;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The payment dialog: how the customer pays and the change; OK stores the open sale whole and
// then hands the stored document to printing when "Imprimir Ticket" is ticked. The counter stays
// usable meanwhile, so every step reads the sale's total of that moment and the change follows
// lines added or removed. OK with less tendered than the total asks first. A storing error
// leaves the sale open and the dialog up, so OK can be pressed again.
class TcobrarDlg : public QDialog
{
    Q_OBJECT

public:
    TcobrarDlg(QSqlDatabase db, OpenSale &sale, const Usuario &operador, QWidget *parent = nullptr);

    QCheckBox *Chk1;
    QGroupBox *Ropcionpago;
    QRadioButton *opciones[3];
    QLabel *LPagotarj;
    QLineEdit *EpagoTarj;
    QLabel *Lefectivo;
    QLineEdit *ecobra;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;

    const Payment &payment() const { return m_payment; }
    // The register every sale is stored with.
    QString caja = caja::kPorDefecto;
    // Called with the stored document when it is to be printed.
    std::function<void(const StoredDocument &, const QString &letra)> imprimir;
    // Asks a yes/no question ("&No" the default); replaced in tests.
    std::function<bool(const QString &title, const QString &text)> confirm;

    void OKBtnClick();

signals:
    // The change to show on the main window's change display ("" while an amount is unreadable).
    void cambioChanged(const QString &texto);
    // A document was stored.
    void documentStored(const StoredDocument &doc, const QString &letra);
    void helpRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setOpcion(Payment::Opcion opcion);
    // Stores the open sale, busy meanwhile. Throws DbError.
    StoredDocument storeBusy();
    void writeBoxes();
    void cashEdited();
    void cardEdited();
    void showChange();
    bool amountsReadable() const;
    // What the visible amount boxes hold; a box that does not read as an amount counts as zero.
    Money entregado() const;

    QSqlDatabase m_db;
    OpenSale &m_sale;
    const Usuario &m_operador;
    Payment m_payment;
    bool m_writing = false;
};
