#include "TcobrarDlg.h"

#include "DbError.h"
#include "Messages.h"
#include "OpenSale.h"
#include "Sql.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QThread>
#include <QVBoxLayout>

TcobrarDlg::TcobrarDlg(QSqlDatabase db, OpenSale &sale, const Usuario &operador, QWidget *parent)
    : QDialog(parent)
    , m_db(std::move(db))
    , m_sale(sale)
    , m_operador(operador)
{
    setObjectName(QStringLiteral("cobrarDlg"));
    setWindowTitle(QStringLiteral("Cobrar"));
    setMinimumWidth(313);

    Chk1 = new QCheckBox(QStringLiteral("Imprimir Ticket"));
    Chk1->setChecked(true);
    Ropcionpago = new QGroupBox(QStringLiteral("Forma de pago: "));
    auto *group = new QButtonGroup(this);
    auto *optionsLayout = new QVBoxLayout(Ropcionpago);
    const QString captions[3] = {QStringLiteral("&1 Contado"), QStringLiteral("&2 Tarjeta de Crédito/débito"),
                                 QStringLiteral("&3 Contado y Tarjeta")};
    for (int i = 0; i < 3; ++i) {
        opciones[i] = new QRadioButton(captions[i]);
        group->addButton(opciones[i], i);
        optionsLayout->addWidget(opciones[i]);
    }
    opciones[0]->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { setOpcion(Payment::Opcion(id)); });

    QFont amountFont(QStringLiteral("Arial"));
    amountFont.setPixelSize(19);
    QFont bold = font();
    bold.setBold(true);
    LPagotarj = new QLabel(QStringLiteral("Monto Tarjeta"));
    LPagotarj->setFont(bold);
    EpagoTarj = new QLineEdit;
    EpagoTarj->setObjectName(QStringLiteral("EpagoTarj"));
    EpagoTarj->setFont(amountFont);
    EpagoTarj->setAlignment(Qt::AlignRight);
    Lefectivo = new QLabel(QStringLiteral("Monto $"));
    Lefectivo->setFont(bold);
    ecobra = new QLineEdit;
    ecobra->setObjectName(QStringLiteral("ecobra"));
    ecobra->setFont(amountFont);
    ecobra->setAlignment(Qt::AlignRight);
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

    auto *frame = new QGroupBox;
    auto *inner = new QVBoxLayout(frame);
    inner->addWidget(Chk1);
    inner->addWidget(Ropcionpago);
    inner->addLayout(amounts);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    // A fixed dialog, as large as its contents need in the current style.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    confirm = [this](const QString &title, const QString &text) {
        return preguntarSiNo(this, title, text);
    };
    connect(&m_sale, &OpenSale::totalChanged, this, [this] {
        if (isVisible())
            showChange();
    });
}

void TcobrarDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_payment.start(m_sale.total());
    opciones[0]->setChecked(true);
    LPagotarj->hide();
    EpagoTarj->hide();
    Lefectivo->show();
    ecobra->show();
    writeBoxes();
    ecobra->setFocus();
    ecobra->selectAll();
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
    emit cambioChanged(amountsReadable() ? m_payment.cambio(m_sale.total()).toString(QLocale::c())
                                         : QString());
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

void TcobrarDlg::OKBtnClick()
{
    if (m_sale.isEmpty()) {
        QMessageBox::warning(this, appTitle(),
                             QStringLiteral("La venta no tiene ninguna línea: no hay nada que cobrar."));
        return;
    }
    const Money falta = m_sale.total() - entregado();
    if (falta > Money()
        && !confirm(appTitle(), QStringLiteral("El pago no cubre el total (faltan %1). ¿Guardar la "
                                                  "venta igual?")
                                       .arg(falta.toString())))
        return;
    StoredDocument doc;
    try {
        doc = storeBusy();
    } catch (const DbError &e) {
        QMessageBox::critical(this, appTitle(), e.fullText());
        return;
    }
    if (doc.yaGuardado)
        QMessageBox::information(this, appTitle(),
                                 QStringLiteral("La venta ya estaba guardada (comprobante %1): el intento "
                                                "anterior llegó a la base de datos. No se guardó otra vez.")
                                     .arg(doc.numero));
    const QString letra = m_sale.LetraActual;
    m_sale.clear();
    emit documentStored(doc, letra);
    accept();
    if (Chk1->isChecked() && imprimir)
        imprimir(doc, letra);
}

StoredDocument TcobrarDlg::storeBusy()
{
    // Another register may hold the same articles for a moment: the dialog shows it is busy,
    // and between tries the windows keep repainting while the cashier's input waits.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto done = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        setEnabled(true);
    });
    repaint();
    sql::RetryWait wait([](int milliseconds) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < milliseconds) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents,
                                            int(milliseconds - waited.elapsed()));
            QThread::msleep(1);
        }
    });
    return GuardarDocumento(m_db, m_sale, m_operador,
                            {caja, PagoDocumento::de(m_payment, m_sale.total())});
}
