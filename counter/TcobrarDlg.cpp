#include "TcobrarDlg.h"

#include "DbError.h"
#include "DocumentKinds.h"
#include "Layouts.h"
#include "Messages.h"
#include "OpenSale.h"
#include "RadioGroup.h"
#include "Sql.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QVBoxLayout>

#include <utility>

TcobrarDlg::TcobrarDlg(const OpenSale &sale, QWidget *parent)
    : QDialog(parent)
    , m_sale(sale)
{
    setObjectName(QStringLiteral("cobrarDlg"));
    setWindowTitle(QStringLiteral("Cobrar"));
    setMinimumWidth(313);

    Chk1 = new QCheckBox(QStringLiteral("Imprimir Ticket"));
    Chk1->setChecked(true);
    Ropcionpago = new RadioGroup(QStringLiteral("Forma de pago: "),
                                 {QStringLiteral("&1 Contado"),
                                  QStringLiteral("&2 Tarjeta de Crédito/débito"),
                                  QStringLiteral("&3 Contado y Tarjeta")},
                                 1);
    Ropcionpago->setObjectName(QStringLiteral("Ropcionpago"));
    Ropcionpago->setItemIndex(Payment::Contado);
    connect(Ropcionpago, &RadioGroup::itemClicked, this,
            [this](int id) { setOpcion(Payment::Opcion(id)); });

    QFont amountFont(QStringLiteral("Arial"));
    amountFont.setPixelSize(19);
    QFont bold = font();
    bold.setBold(true);
    // An amount: a bold caption and a large box aligned right.
    const auto amountRow = [&](const QString &caption, const QString &name, QLabel *&label,
                               QLineEdit *&box) {
        box = new QLineEdit;
        label = buddyLabel(caption, box);
        label->setFont(bold);
        box->setObjectName(name);
        box->setFont(amountFont);
        box->setAlignment(Qt::AlignRight);
    };
    amountRow(QStringLiteral("Monto Tarjeta"), QStringLiteral("EpagoTarj"), LPagotarj, EpagoTarj);
    amountRow(QStringLiteral("Monto $"), QStringLiteral("ecobra"), Lefectivo, ecobra);
    connect(ecobra, &QLineEdit::textEdited, this, &TcobrarDlg::cashEdited);
    connect(EpagoTarj, &QLineEdit::textEdited, this, &TcobrarDlg::cardEdited);

    auto *amounts = new QFormLayout;
    amounts->addRow(LPagotarj, EpagoTarj);
    amounts->addRow(Lefectivo, ecobra);

    OKBtn = new QPushButton(QStringLiteral("&OK"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancela"));
    HelpBtn = new QPushButton(QStringLiteral("&Ayuda"));
    connect(OKBtn, &QPushButton::clicked, this, &TcobrarDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TcobrarDlg::helpRequested);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);

    m_sinCobro = new QLabel;
    m_sinCobro->setObjectName(QStringLiteral("LsinCobro"));
    m_sinCobro->setFont(bold);
    m_sinCobro->setWordWrap(true);

    auto *frame = new QGroupBox;
    auto *inner = new QVBoxLayout(frame);
    inner->addWidget(Chk1);
    inner->addWidget(m_sinCobro);
    inner->addWidget(Ropcionpago);
    inner->addLayout(amounts);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    // A fixed dialog, as large as its contents need in the current style.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // An emptied sale (the one just stored, before the dialog closes) leaves the change shown.
    connect(&m_sale, &OpenSale::totalChanged, this, [this] {
        if (isVisible() && !m_sale.isEmpty())
            showChange();
    });
}

void TcobrarDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_payment.start(m_sale.total());
    Ropcionpago->setItemIndex(Payment::Contado);
    // A kind that takes no money shows no amounts: OK stores it without a payment.
    const bool cobra = !sinCobro();
    m_sinCobro->setVisible(!cobra);
    m_sinCobro->setText(QStringLiteral("%1: no se cobra; se guarda sin pago.")
                            .arg(documentKindTable::captionOf(m_sale.letter())));
    Ropcionpago->setVisible(cobra);
    LPagotarj->hide();
    EpagoTarj->hide();
    Lefectivo->setVisible(cobra);
    ecobra->setVisible(cobra);
    writeBoxes();
    (cobra ? static_cast<QWidget *>(ecobra) : OKBtn)->setFocus();
    ecobra->selectAll();
}

bool TcobrarDlg::sinCobro() const
{
    return documentKindTable::effectOf(m_sale.letter()).takings == 0;
}

void TcobrarDlg::setOpcion(Payment::Opcion opcion)
{
    m_payment.setOpcion(opcion, m_sale.total());
    const bool card = opcion != Payment::Contado;
    const bool cash = opcion != Payment::Tarjeta;
    LPagotarj->setVisible(card);
    EpagoTarj->setVisible(card);
    Lefectivo->setVisible(cash);
    ecobra->setVisible(cash);
    writeBoxes();
    if (opcion == Payment::Contado)
        ecobra->setFocus();
    else if (opcion == Payment::Tarjeta)
        EpagoTarj->setFocus();
}

void TcobrarDlg::writeBoxes()
{
    ecobra->setText(m_payment.efectivo().toString());
    EpagoTarj->setText(m_payment.tarjeta().toString());
    showChange();
}

void TcobrarDlg::cashEdited()
{
    m_payment.setEfectivo(Money::parse(ecobra->text()).value_or(Money()));
    showChange();
}

void TcobrarDlg::cardEdited()
{
    const auto k = Money::parse(EpagoTarj->text());
    if (!k) {
        showChange();
        return;
    }
    m_payment.setTarjeta(*k, m_sale.total());
    ecobra->setText(m_payment.efectivo().toString());
    showChange();
}

void TcobrarDlg::showChange()
{
    const Money cambio = sinCobro() ? Money() : m_payment.cambio(m_sale.total());
    emit cambioChanged(amountsReadable() ? cambio.toString(QLocale::c()) : QString());
}

bool TcobrarDlg::amountsReadable() const
{
    for (const QLineEdit *box : {ecobra, EpagoTarj}) {
        if (box->isVisibleTo(this) && !Money::parse(box->text()))
            return false;
    }
    return true;
}

Money TcobrarDlg::entregado() const
{
    Money sum;
    for (const QLineEdit *box : {ecobra, EpagoTarj}) {
        if (box->isVisibleTo(this))
            sum += Money::parse(box->text()).value_or(Money());
    }
    return sum;
}

Cobro TcobrarDlg::cobro() const
{
    return {m_payment.opcion(), m_payment.tarjeta(), m_payment.efectivo(), Chk1->isChecked()};
}

void TcobrarDlg::OKBtnClick()
{
    if (m_sale.isEmpty()) {
        QMessageBox::warning(this, appTitle(), OpenSale::kNadaQueCobrar);
        return;
    }
    const Money falta = m_sale.total() - entregado();
    if (!sinCobro() && falta > Money()
        && !preguntarSiNo(this, appTitle(),
                          QStringLiteral("El pago no cubre el total (faltan %1). ¿Guardar la "
                                         "venta igual?")
                              .arg(falta.toString())))
        return;
    emit cobrado(cobro());
}


void TcobrarDlg::guardando()
{
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_guardando = true;
}

void TcobrarDlg::dejarDeEsperar()
{
    if (std::exchange(m_guardando, false)) {
        QApplication::restoreOverrideCursor();
        setEnabled(true);
    }
}

void TcobrarDlg::ventaGuardada()
{
    dejarDeEsperar();
    accept();
}

void cobrarCon(TcobrarDlg &dlg, Checkout &checkout)
{
    QObject::connect(&dlg, &TcobrarDlg::cobrado, &dlg, [&dlg, &checkout](const Cobro &cobro) {
        dlg.guardando();
        const auto done = qScopeGuard([&dlg] { dlg.dejarDeEsperar(); });
        dlg.repaint();
        // Between tries the windows keep repainting while the cashier's input waits.
        sql::RetryWait wait([](int milliseconds) {
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < milliseconds) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents,
                                                int(milliseconds - waited.elapsed()));
                QThread::msleep(1);
            }
        });
        try {
            // The checkout's "guardada" closes the dialog before printing.
            const StoredDocument doc = checkout.cobrar(cobro);
            if (doc.yaGuardado)
                QMessageBox::information(
                    dlg.parentWidget(), appTitle(),
                    QStringLiteral("La venta ya estaba guardada (comprobante %1): el intento "
                                   "anterior llegó a la base de datos. No se guardó otra vez.")
                        .arg(doc.numero));
        } catch (const DbError &e) {
            // The store says whether the sale stays open and why.
            dlg.dejarDeEsperar();
            QMessageBox::critical(&dlg, appTitle(), e.fullText());
        }
    });
}
