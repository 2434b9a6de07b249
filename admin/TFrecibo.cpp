/*
 * Builds the "Registrar pago" dialog from the offered methods and the customer's name and balance,
 * and checks the entry when OK is pressed. pago() reads the three boxes into a PagoLinea on each
 * call, and accept checks that same reading: first that the amount parses, then
 * customerAccount::paymentRefusal against the methods offered. A refusal shows its reason and
 * keeps the dialog open with the amount selected.
 */
#include "TFrecibo.h"

#include "CustomerAccount.h"
#include "Layouts.h"
#include "Messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

TFrecibo::TFrecibo(std::vector<MedioPago> medios, const QString &cliente, Money saldo,
                   QWidget *parent)
    : QDialog(parent)
    , m_medios(std::move(medios))
{
    setObjectName(QStringLiteral("Frecibo"));
    setWindowTitle(QStringLiteral("Registrar pago"));

    // The balance is only shown; no check below uses it.
    auto *who = new QLabel(QStringLiteral("%1\nSaldo: %2").arg(cliente, saldo.toString()));
    who->setObjectName(QStringLiteral("LCliente"));
    QFont bold = who->font();
    bold.setBold(true);
    who->setFont(bold);

    m_medio = new QComboBox;
    m_medio->setObjectName(QStringLiteral("EMedio"));
    // Each item carries the method's id, which pago() reads back; with no methods currentData is
    // invalid and gives 0.
    for (const MedioPago &m : m_medios)
        m_medio->addItem(m.nombre, m.id);
    m_importe = new QLineEdit;
    m_importe->setObjectName(QStringLiteral("EImporte"));
    m_importe->setAlignment(Qt::AlignRight);
    m_referencia = new QLineEdit;
    m_referencia->setObjectName(QStringLiteral("EReferencia"));
    m_referencia->setMaxLength(40);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Medio de pago"), m_medio);
    form->addRow(QStringLiteral("&Importe"), m_importe);
    form->addRow(QStringLiteral("&Referencia"), m_referencia);

    QPushButton *ok = namedButton(QStringLiteral("&Aceptar"), "Btn_aceptar");
    QPushButton *cancel = namedButton(QStringLiteral("&Cancelar"), "Btn_cancelar");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TFrecibo::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(who);
    layout->addLayout(form);
    layout->addLayout(buttonRow({ok, cancel}));
    // Focus goes to the amount, since the first method is already chosen.
    m_importe->setFocus();
}

PagoLinea TFrecibo::pago() const
{
    PagoLinea p;
    p.idMedio = m_medio->currentData().toInt();
    // An amount that does not parse becomes zero here; accept refuses that case with its own
    // message before the payment is used.
    p.importe = Money::parse(m_importe->text().trimmed()).value_or(Money());
    p.referencia = m_referencia->text().trimmed();
    return p;
}

void TFrecibo::accept()
{
    QString problem;
    // Checked apart so a mistyped amount gets an example of the format rather than whatever
    // paymentRefusal says about zero.
    if (!Money::parse(m_importe->text().trimmed()))
        problem = QStringLiteral("Escriba el importe recibido, por ejemplo 1500,50.");
    else
        problem = customerAccount::paymentRefusal({pago()}, m_medios);
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, appTitle(), problem);
        m_importe->setFocus();
        // Selected so the retyped amount replaces the wrong one.
        m_importe->selectAll();
        return;
    }
    QDialog::accept();
}
