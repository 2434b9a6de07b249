#pragma once

#include "Customers.h"
#include "SaleLine.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <optional>

class CustomerMatches;
class OpenSale;
class QComboBox;
class QCompleter;
class QGridLayout;
class QLabel;
class QPushButton;

// The new-document dialog: the cashier picks a customer and the kind of document of the open
// sale. The surname box lists the customers whose surname begins with what is typed; choosing
// one, or moving with the arrows, makes it current. A document button gives back the letter and
// the current customer and closes; the caller sets them on the sale. A typed surname that names
// no customer is refused with a message, and the dialog stays.
class TFnueva : public QDialog
{
    Q_OBJECT

public:
    TFnueva(QSqlDatabase db, const OpenSale &sale, QWidget *parent = nullptr);

    // Chooses the document kind of the letter, with the customer shown; a kind the shop does not
    // issue (its button is not offered) is not chosen.
    void chooseDocument(const QString &letra);
    // Whether electronic invoicing is on, asked at each choice: then a credit or debit note asks
    // for the invoice it corrects (TFasociada) before it is chosen.
    void setElectronica(std::function<bool()> activa) { m_electronica = std::move(activa); }

signals:
    // A document kind and its customer were chosen.
    void documentoElegido(const QString &letra, const Cliente &cliente);
    // Right after documentoElegido, for a note: the invoice it corrects (its IDF).
    void facturaAsociadaElegida(int idf);
    // After that, the invoice's lines the cashier ticked as returned: the note's lines.
    void lineasDevueltas(const QList<SaleLine> &lineas);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Shows the buttons of the kinds a shop that charges VAT, or one that does not, issues.
    void offerKinds(bool vatCharging);
    void showCustomer(int index);
    void setCurrent(const std::optional<Cliente> &c);
    void surnameTyped(const QString &text);
    // Tells the cashier why a document was refused.
    void tell(const QString &message);
    // The customer the surname box names: the current one, or the only one with that surname.
    std::optional<Cliente> customerOfTheBox();

    QSqlDatabase m_db;
    const OpenSale &m_sale;
    QList<Cliente> m_clientes;
    int m_index = -1;
    CustomerMatches *m_matches;
    std::optional<Cliente> m_current;
    std::function<bool()> m_electronica;

    QComboBox *apellidocli;
    QPushButton *DBAdvGlowButton2; // previous customer
    QPushButton *DBAdvGlowButton1; // next customer
    QLabel *DBText1;
    QPushButton *Btn_cerrar;
    QGridLayout *m_buttons;
    QHash<QString, QPushButton *> m_kindButtons; // by the kind's letter
    QStringList m_offered;
    bool m_vatCharging = true;
    QCompleter *apellidos; // the matches listed under the surname box
};
