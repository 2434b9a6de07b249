/*
 * Builds the counter's payment dialog: a box of the customers whose balance is above zero and,
 * below it, an AccountPanel that shows the chosen one's account and records the payment. Showing
 * the window reads the balances again, and choosing in the box hands that customer to the panel.
 * Once the panel saves a receipt the list is read again, so a customer who paid everything leaves
 * the box, and the receipt id goes on through reciboGuardado. m_owing and the box's items share
 * their indices, and customerChosen relies on that.
 */
#include "TFpagoCliente.h"

#include "AccountPanel.h"
#include "CustomerAccount.h"
#include "DbError.h"
#include "Layouts.h"
#include "Messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

TFpagoCliente::TFpagoCliente(QSqlDatabase db, const Options &options, const Usuario &operador,
                             QWidget *parent)
    : QDialog(parent)
    , m_db(std::move(db))
{
    setObjectName(QStringLiteral("FpagoCliente"));
    setWindowTitle(QStringLiteral("Pago de cliente"));
    m_cliente = new QComboBox(this);
    m_cliente->setObjectName(QStringLiteral("CCliente"));
    m_cliente->setMinimumWidth(360);
    m_nadie = new QLabel(QStringLiteral("Ningún cliente debe en su cuenta corriente."), this);
    m_nadie->setObjectName(QStringLiteral("LNadie"));
    m_cuenta = new AccountPanel(m_db, options, operador, this);
    QPushButton *salir = namedButton(QStringLiteral("&Salir"), "Btn_salir", this);
    salir->setAutoDefault(false);

    auto *row = new QHBoxLayout;
    addLabelled(row, QStringLiteral("&Cliente"), m_cliente, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_nadie);
    layout->addWidget(m_cuenta, 1);
    layout->addLayout(buttonRow({salir}));

    connect(m_cliente, &QComboBox::currentIndexChanged, this, &TFpagoCliente::customerChosen);
    connect(salir, &QPushButton::clicked, this, &QDialog::close);
    connect(m_cuenta, &AccountPanel::reciboGuardado, this, [this](int idRecibo) {
        // Read again before passing the receipt on, so the box already shows the new balances when
        // the signal's receivers run.
        loadCustomers();
        emit reciboGuardado(idRecibo);
    });
    connect(m_cuenta, &AccountPanel::saldosRequested, this, &TFpagoCliente::saldosRequested);
}

void TFpagoCliente::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    loadCustomers();
    m_cliente->setFocus();
}

void TFpagoCliente::loadCustomers()
{
    // Remembered by customer id, not by row: if customer 12 sat on row 3 and someone above paid
    // off, after reading it sits on row 2 and findData still finds it.
    const int before = m_cliente->currentData().toInt();
    m_owing.clear();
    try {
        for (const customerAccount::CustomerBalance &b : customerAccount::balances(m_db)) {
            // Only balances strictly above zero are kept; customers at zero or in credit are left
            // out.
            if (b.saldo > Money())
                m_owing.push_back(b);
        }
    } catch (const DbError &e) {
        // On a failed read m_owing stays empty (it was cleared above), so the box is emptied and
        // disabled and the "nobody owes" label shows.
        QMessageBox::warning(this, appTitle(),
                             QStringLiteral("No se pudieron leer las cuentas corrientes.\n\n")
                                 + e.fullText());
    }
    {
        // Without the blocker, clear and every addItem would fire currentIndexChanged while
        // m_owing and the box disagree; customerChosen runs once at the end instead.
        const QSignalBlocker quiet(m_cliente);
        m_cliente->clear();
        for (const customerAccount::CustomerBalance &b : m_owing)
            m_cliente->addItem(
                QStringLiteral("%1 — debe %2")
                    .arg(customerAccount::customerName(b.apellidos, b.nombres), b.saldo.toString()),
                b.idCliente);
        // findData gives -1 when the customer no longer owes, and max turns that into the first
        // row.
        m_cliente->setCurrentIndex(std::max(0, m_cliente->findData(before)));
    }
    m_nadie->setVisible(m_owing.empty());
    m_cliente->setEnabled(!m_owing.empty());
    customerChosen();
}

void TFpagoCliente::customerChosen()
{
    const int i = m_cliente->currentIndex();
    // Covers the empty box: id 0 and empty names clear the panel.
    if (i < 0 || i >= int(m_owing.size())) {
        m_cuenta->showCustomer(0, {}, {});
        return;
    }
    const customerAccount::CustomerBalance &b = m_owing.at(i);
    m_cuenta->showCustomer(b.idCliente, b.apellidos, b.nombres);
}
