/*
 * Shows one customer's current account as a read-only table of date, voucher, debit, credit and
 * running balance, and stores payments received into it. showCustomer records the customer and
 * calls load. load clears the panel, reads the movements through customerAccount and keeps the
 * last running balance in m_saldo. registrarPago uses that balance and the names given to
 * showCustomer, so it depends on showCustomer having run first. After a payment is stored, the
 * panel reloads and then emits reciboGuardado with the receipt's id. Database errors appear as
 * warnings; a failed read leaves the table empty with "?" as the balance.
 */
#include "AccountPanel.h"

#include "CustomerAccount.h"
#include "DbError.h"
#include "Layouts.h"
#include "Login.h"
#include "Messages.h"
#include "Options.h"
#include "ShopLocale.h"
#include "TFrecibo.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// A zero amount becomes an empty cell unless blankIfZero is false. The running-balance column
// passes false so that a balance of 0 is still shown. The model takes ownership of the item once
// load appends it.
QStandardItem *amountItem(Money m, bool blankIfZero = true)
{
    auto *item = new QStandardItem(blankIfZero && m.isZero() ? QString() : m.toString());
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

AccountPanel::AccountPanel(QSqlDatabase db, const Options &options, const Usuario &operador,
                           QWidget *parent)
    : QWidget(parent)
    , m_db(std::move(db))
    , m_options(options)
    , m_operador(operador)
{
    setObjectName(QStringLiteral("cuenta"));
    m_saldoBox = new QLineEdit(this);
    m_saldoBox->setObjectName(QStringLiteral("ESaldo"));
    m_saldoBox->setReadOnly(true);
    m_saldoBox->setAlignment(Qt::AlignRight);
    m_saldoBox->setFixedWidth(120);
    // m_pago is kept as a member because load enables it only while a customer is shown. The
    // Saldos button only forwards its click as saldosRequested.
    m_pago = namedButton(QStringLiteral("&Registrar pago"), "Btn_pago", this);
    QPushButton *saldos = namedButton(QStringLiteral("Sal&dos"), "Btn_saldos", this);
    connect(m_pago, &QPushButton::clicked, this, &AccountPanel::registrarPago);
    connect(saldos, &QPushButton::clicked, this, &AccountPanel::saldosRequested);

    // Five columns, matching the five header labels and the five items that load appends for each
    // movement.
    m_model = new QStandardItemModel(0, 5, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Fecha"), QStringLiteral("Comprobante"),
                                        QStringLiteral("Debe"), QStringLiteral("Haber"),
                                        QStringLiteral("Saldo")});
    m_movimientos = new QTableView(this);
    m_movimientos->setObjectName(QStringLiteral("movimientos"));
    m_movimientos->setAccessibleName(QStringLiteral("Movimientos de la cuenta corriente"));
    m_movimientos->setModel(m_model);
    m_movimientos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_movimientos->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_movimientos->verticalHeader()->hide();
    m_movimientos->horizontalHeader()->setStretchLastSection(true);
    m_movimientos->setColumnWidth(0, 80);
    m_movimientos->setColumnWidth(1, 150);
    for (int c = 2; c < 5; ++c)
        m_movimientos->setColumnWidth(c, 85);
    m_movimientos->setMinimumWidth(520); // every column in sight
    m_movimientos->setMinimumHeight(140);

    auto *row = new QHBoxLayout;
    addLabelled(row, QStringLiteral("Saldo de la cuenta corriente"), m_saldoBox);
    row->addStretch();
    row->addWidget(m_pago);
    row->addWidget(saldos);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);
    layout->addWidget(m_movimientos);
}

void AccountPanel::showCustomer(int idCliente, const QString &apellidos, const QString &nombres)
{
    m_idCliente = idCliente;
    m_apellidos = apellidos;
    m_nombres = nombres;
    load();
}

void AccountPanel::load()
{
    // The clearing runs before the customer check, so showCustomer(0, ...) leaves an empty table,
    // an empty balance and a disabled payment button.
    m_model->removeRows(0, m_model->rowCount());
    m_saldo = Money();
    m_saldoBox->clear();
    m_pago->setEnabled(m_idCliente > 0);
    if (m_idCliente <= 0)
        return;
    std::vector<customerAccount::Movement> movements;
    try {
        movements = customerAccount::movements(m_db, m_idCliente);
    } catch (const DbError &e) {
        // "?" marks the balance as unknown, which differs from the empty box shown when no
        // customer is selected.
        m_saldoBox->setText(QStringLiteral("?"));
        QMessageBox::warning(this, appTitle(),
                             QStringLiteral("No se pudo leer la cuenta corriente del cliente.\n\n")
                                 + e.fullText());
        return;
    }
    // m_saldo ends as the saldo of the last movement returned; with no movements it stays zero and
    // the box shows zero.
    for (const customerAccount::Movement &m : movements) {
        m_model->appendRow({new QStandardItem(shoplocale::date(m.fecha)),
                            new QStandardItem(m.comprobante), amountItem(m.debe),
                            amountItem(m.haber), amountItem(m.saldo, false)});
        m_saldo = m.saldo;
    }
    m_saldoBox->setText(m_saldo.toString());
    m_movimientos->scrollToBottom();
}

void AccountPanel::registrarPago()
{
    if (m_idCliente <= 0)
        return;
    // A walk-in customer has no account to pay into, so the payment is refused before any query
    // runs.
    if (customerAccount::isWalkIn(m_idCliente, m_apellidos)) {
        QMessageBox::warning(this, appTitle(), customerAccount::walkInRefusal());
        return;
    }
    std::vector<MedioPago> medios;
    try {
        // Every payment method except the current account itself is offered, since a payment into
        // the account cannot be charged to that same account.
        for (const MedioPago &m : pagos::medios(m_db)) {
            if (m.tipo != TipoMedio::CuentaCorriente)
                medios.push_back(m);
        }
    } catch (const DbError &e) {
        QMessageBox::warning(this, appTitle(),
                             QStringLiteral("No se pudieron leer los medios de pago.\n\n")
                                 + e.fullText());
        return;
    }
    TFrecibo dialog(std::move(medios), customerAccount::customerName(m_apellidos, m_nombres),
                    m_saldo, this);
    // One token for this payment however often it is tried: a store whose answer was lost is
    // found the next time, not stored twice.
    customerAccount::PaymentReceived payment;
    payment.idCliente = m_idCliente;
    payment.idOperador = m_operador.id;
    payment.token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Each accepted dialog is one attempt with the same token. A failed store shows its warning
    // and opens the dialog again. Cancelling ends the loop without storing anything.
    while (dialog.exec() == QDialog::Accepted) {
        payment.pagos = {dialog.pago()};
        // The register and the time are read again on every attempt, so a retry records when and
        // where it actually happened.
        payment.caja = m_options.caja();
        payment.when = QDateTime::currentDateTime();
        try {
            const customerAccount::StoredReceipt r = customerAccount::receivePayment(m_db, payment);
            // The panel reloads before the signal, so any listener that reacts to reciboGuardado
            // already sees the new balance.
            load();
            emit reciboGuardado(r.id);
            return;
        } catch (const DbError &e) {
            QMessageBox::warning(this, appTitle(),
                                 QStringLiteral("El pago no se registró.\n\n") + e.fullText());
        }
    }
}
