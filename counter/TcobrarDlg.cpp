/*
 * Collects the payment for the open sale. Each showing reloads the payment methods, restarts
 * m_payment from the sale total, and shows either the cash and card boxes plus the other-methods
 * list, or a notice that the document kind takes no money. Every edit updates m_payment, and
 * writeBoxes and showChange redraw from it, emitting cambioChanged with the change due. OK checks
 * the lines through refused and asks about a shortfall before emitting cobrado. cobrarCon connects
 * that signal to Checkout::cobrar, wrapping the store between guardando and dejarDeEsperar, and
 * ventaGuardada closes the dialog.
 */
#include "TcobrarDlg.h"

#include "Customers.h"
#include "DbError.h"
#include "DocumentKinds.h"
#include "Layouts.h"
#include "Messages.h"
#include "OpenSale.h"
#include "RadioGroup.h"
#include "Sql.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

TcobrarDlg::TcobrarDlg(const OpenSale &sale, QSqlDatabase db, QWidget *parent)
    : QDialog(parent)
    , m_sale(sale)
    , m_db(std::move(db))
{
    setObjectName(QStringLiteral("cobrarDlg"));
    setWindowTitle(QStringLiteral("Cobrar"));
    setMinimumWidth(313);

    Chk1 = new QCheckBox(QStringLiteral("Imprimir Ticket"));
    Chk1->setObjectName(QStringLiteral("Chk1"));
    Chk1->setChecked(true);
    // The group's item indexes are the Payment::Opcion values: setItemIndex, button() and
    // setOpcion pass them straight between the group and m_payment.
    Ropcionpago = new RadioGroup(QStringLiteral("Forma de pago: "),
                                 {QStringLiteral("&1 Contado"),
                                  QStringLiteral("&2 Tarjeta de Crédito/débito"),
                                  QStringLiteral("&3 Contado y Tarjeta")},
                                 1);
    Ropcionpago->setObjectName(QStringLiteral("Ropcionpago"));
    Ropcionpago->setItemIndex(Payment::Contado);
    connect(Ropcionpago, &RadioGroup::itemClicked, this, &TcobrarDlg::setOpcion);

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
    // The card row is hidden by showEvent and appears only for an option that includes the card.
    amountRow(QStringLiteral("Monto Tarjeta"), QStringLiteral("EpagoTarj"), LPagotarj, EpagoTarj);
    amountRow(QStringLiteral("Monto $"), QStringLiteral("ecobra"), Lefectivo, ecobra);
    LPagotarj->setObjectName(QStringLiteral("LPagotarj"));
    Lefectivo->setObjectName(QStringLiteral("Lefectivo"));
    // textEdited fires on the cashier's typing only, not on setText, so writeBoxes writing the
    // boxes does not feed back into m_payment.
    connect(ecobra, &QLineEdit::textEdited, this, &TcobrarDlg::cashEdited);
    connect(EpagoTarj, &QLineEdit::textEdited, this, &TcobrarDlg::cardEdited);

    auto *amounts = new QFormLayout;
    amounts->addRow(LPagotarj, EpagoTarj);
    amounts->addRow(Lefectivo, ecobra);

    // The other methods: one payment at a time into the list.
    CMedio = new QComboBox;
    CMedio->setObjectName(QStringLiteral("CMedio"));
    EImporte = new QLineEdit;
    EImporte->setObjectName(QStringLiteral("EImporte"));
    EImporte->setAlignment(Qt::AlignRight);
    EReferencia = new QLineEdit;
    EReferencia->setObjectName(QStringLiteral("EReferencia"));
    EReferencia->setMaxLength(40);
    ECuotas = new QSpinBox;
    ECuotas->setObjectName(QStringLiteral("ECuotas"));
    ECuotas->setRange(1, 99);
    BAgregar = namedButton(QStringLiteral("A&gregar"), "BAgregar");
    LPagos = new QListWidget;
    LPagos->setObjectName(QStringLiteral("LPagos"));
    LPagos->setMaximumHeight(90);
    // The filter turns the Delete key on the list into removePayment.
    LPagos->installEventFilter(this);
    BQuitar = namedButton(QStringLiteral("&Quitar"), "BQuitar");
    LEntregado = new QLabel;
    LEntregado->setObjectName(QStringLiteral("LEntregado"));
    LEntregado->setFont(bold);
    connect(CMedio, &QComboBox::currentIndexChanged, this, &TcobrarDlg::methodChosen);
    connect(BAgregar, &QPushButton::clicked, this, &TcobrarDlg::addPayment);
    connect(BQuitar, &QPushButton::clicked, this, &TcobrarDlg::removePayment);
    connect(EImporte, &QLineEdit::returnPressed, this, &TcobrarDlg::addPayment);

    m_otros = new QGroupBox(QStringLiteral("Otros medios de pago"));
    m_otros->setObjectName(QStringLiteral("GOtros"));
    auto *grid = new QGridLayout(m_otros);
    LCuotas = buddyLabel(QStringLiteral("C&uotas"), ECuotas);
    LCuotas->setObjectName(QStringLiteral("LCuotas"));
    grid->addWidget(buddyLabel(QStringLiteral("&Medio"), CMedio), 0, 0);
    grid->addWidget(CMedio, 0, 1, 1, 3);
    grid->addWidget(buddyLabel(QStringLiteral("&Importe"), EImporte), 1, 0);
    grid->addWidget(EImporte, 1, 1);
    grid->addWidget(LCuotas, 1, 2);
    grid->addWidget(ECuotas, 1, 3);
    grid->addWidget(buddyLabel(QStringLiteral("&Referencia"), EReferencia), 2, 0);
    grid->addWidget(EReferencia, 2, 1);
    grid->addWidget(BAgregar, 2, 2, 1, 2);
    grid->addWidget(buddyLabel(QStringLiteral("&Pagos"), LPagos), 3, 0, Qt::AlignTop);
    grid->addWidget(LPagos, 3, 1, 1, 2);
    grid->addWidget(BQuitar, 3, 3, Qt::AlignTop);
    grid->addWidget(LEntregado, 4, 0, 1, 4);

    OKBtn = namedButton(QStringLiteral("&OK"), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = namedButton(QStringLiteral("&Cancela"), "CancelBtn");
    HelpBtn = namedButton(QStringLiteral("&Ayuda"), "HelpBtn");
    connect(OKBtn, &QPushButton::clicked, this, &TcobrarDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TcobrarDlg::helpRequested);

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
    inner->addWidget(m_otros);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttonRow({OKBtn, CancelBtn, HelpBtn}));
    // A fixed dialog, as large as its contents need in the current style.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // An emptied sale (the one just stored, before the dialog closes) leaves the change shown.
    connect(&m_sale, &OpenSale::totalChanged, this, [this] {
        // The change is recomputed when lines change while the dialog is open.
        if (isVisible() && !m_sale.isEmpty())
            showChange();
    });
}

void TcobrarDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    loadMethods();
    // Starting from the current total each time, so a reopened dialog does not keep an earlier
    // payment.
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
    // The group appears only when at least one method other than cash exists, because cash is not
    // listed in CMedio.
    m_otros->setVisible(cobra && CMedio->count() > 0);
    EImporte->clear();
    EReferencia->clear();
    writeBoxes();
    (cobra ? static_cast<QWidget *>(ecobra) : OKBtn)->setFocus();
    ecobra->selectAll();
    // Over the middle of the counter each time, its title bar on the screen: the position a
    // window manager (or none) gives a first showing may be a corner. Its size is the one the
    // boxes just shown or hidden give it.
    if (const QWidget *counter = parentWidget(); counter && !event->spontaneous()) {
        // The layout is activated first, so rect() already has the size of the boxes just shown or
        // hidden.
        layout()->activate();
        QRect where = rect();
        where.moveCenter(counter->geometry().center());
        if (const QScreen *screen = counter->screen()) {
            const QRect free = screen->availableGeometry();
            where.moveLeft(qBound(free.left(), where.left(), free.right() - where.width()));
            where.moveTop(qBound(free.top() + 30, where.top(), free.bottom() - where.height()));
        }
        move(where.topLeft());
    }
}

void TcobrarDlg::loadMethods()
{
    try {
        m_medios = pagos::medios(m_db);
    } catch (const DbError &e) {
        // Cash is still taken: the shipped cash method is always there.
        m_medios.clear();
        QMessageBox::warning(
            this, appTitle(),
            QStringLiteral("No se pudieron leer los medios de pago; se cobra en efectivo.\n\n")
                + e.fullText());
    }
    const auto card = std::find_if(m_medios.begin(), m_medios.end(),
                                   [](const MedioPago &m) { return m.tipo == TipoMedio::Tarjeta; });
    // The first method of type Tarjeta is the one the card box pays with; 0 means there is none.
    m_idTarjeta = card == m_medios.end() ? 0 : card->id;
    Ropcionpago->button(Payment::Tarjeta)->setEnabled(m_idTarjeta != 0);
    Ropcionpago->button(Payment::ContadoYTarjeta)->setEnabled(m_idTarjeta != 0);
    // Signals are blocked so clearing and refilling does not run methodChosen once per item; it
    // runs once at the end.
    const QSignalBlocker quiet(CMedio);
    CMedio->clear();
    for (const MedioPago &m : m_medios) {
        // Cash is taken through ecobra, so it is kept out of the other-methods list.
        if (m.id != pagos::kEfectivo)
            CMedio->addItem(m.nombre, m.id);
    }
    methodChosen();
}

const MedioPago *TcobrarDlg::medio(int id) const
{
    const auto m = std::find_if(m_medios.begin(), m_medios.end(),
                                [&](const MedioPago &x) { return x.id == id; });
    // The pointer points into m_medios and stays valid only until the next loadMethods.
    return m == m_medios.end() ? nullptr : &*m;
}

bool TcobrarDlg::sinCobro() const
{
    return documentKindTable::effectOf(m_sale.letter()).takings == 0;
}

void TcobrarDlg::setOpcion(int opcion)
{
    m_payment.setOpcion(Payment::Opcion(opcion), m_sale.total());
    // The card boxes show for Tarjeta and ContadoYTarjeta, and the cash boxes for Contado and
    // ContadoYTarjeta. The mixed option leaves focus where it is.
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
    showList();
    showChange();
}

void TcobrarDlg::cashEdited()
{
    // Unreadable cash text counts as zero in m_payment; amountsReadable then blanks the change.
    m_payment.setEfectivo(Money::parse(ecobra->text()).value_or(Money()));
    showChange();
}

void TcobrarDlg::cardEdited()
{
    const auto k = Money::parse(EpagoTarj->text());
    // Unreadable card text leaves m_payment and the cash box untouched.
    if (!k) {
        showChange();
        return;
    }
    m_payment.setTarjeta(*k, m_sale.total());
    // Only the cash box is rewritten from the new split, so the card amount being typed is not
    // overwritten.
    ecobra->setText(m_payment.efectivo().toString());
    showChange();
}

void TcobrarDlg::methodChosen()
{
    const MedioPago *m = medio(CMedio->currentData().toInt());
    const bool cuotas = m && m->cuotas;
    LCuotas->setVisible(cuotas);
    ECuotas->setVisible(cuotas);
    // The number of installments goes back to 1 on every method change.
    ECuotas->setValue(1);
    const Money resto = m_payment.resto(m_sale.total());
    // The amount still owed is proposed as the amount; the box is left empty when nothing positive
    // remains.
    EImporte->setText(resto > Money() ? resto.toString() : QString());
}

void TcobrarDlg::addPayment()
{
    const MedioPago *m = medio(CMedio->currentData().toInt());
    const auto importe = Money::parse(EImporte->text());
    // A missing method, an unreadable amount, or an amount of zero or less is refused before any
    // check.
    if (!m || !importe || *importe <= Money()) {
        QMessageBox::warning(
            this, appTitle(),
            QStringLiteral("Escriba el importe que se paga con el medio elegido."));
        EImporte->setFocus();
        return;
    }
    const PagoLinea pago{m->id, *importe, EReferencia->text().trimmed(),
                         m->cuotas ? ECuotas->value() : 0};
    // Checked as it would be with the payment: the box that takes the rest gives way to it.
    Payment next = m_payment;
    next.agregar(pago, m_sale.total());
    if (refused(next.lineas(m_idTarjeta)))
        return;
    m_payment = next;
    EReferencia->clear();
    writeBoxes();
    // The payment just added is the one Delete removes.
    LPagos->setCurrentRow(LPagos->count() - 1);
    // Run again after the list changes, so the box proposes the new amount still owed.
    methodChosen();
}

void TcobrarDlg::removePayment()
{
    const int row = LPagos->currentRow();
    if (row < 0)
        return;
    m_payment.quitar(row, m_sale.total());
    writeBoxes();
    methodChosen();
}

bool TcobrarDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LPagos && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        removePayment();
        // Returning true consumes Delete, so the list does not handle it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TcobrarDlg::showList()
{
    // The row is read before clear. For example, with row 3 selected and three rows left after a
    // removal, 3 >= 3 selects the last row, 2.
    const int row = LPagos->currentRow();
    LPagos->clear();
    for (const PagoLinea &p : m_payment.otros()) {
        const MedioPago *m = medio(p.idMedio);
        QString text = QStringLiteral("%1   %2").arg(m ? m->nombre : QString::number(p.idMedio),
                                                     p.importe.toString());
        if (p.cuotas > 0)
            text += QStringLiteral("   %1 cuota%2").arg(p.cuotas).arg(p.cuotas == 1 ? "" : "s");
        if (!p.referencia.isEmpty())
            text += QStringLiteral("   ref. %1").arg(p.referencia);
        LPagos->addItem(text);
    }
    LPagos->setCurrentRow(row < 0 || row >= LPagos->count() ? LPagos->count() - 1 : row);
    BQuitar->setEnabled(LPagos->count() > 0);
}

void TcobrarDlg::showChange()
{
    const Money total = m_sale.total();
    // A kind that takes no money always shows zero change.
    const Money cambio = sinCobro() ? Money() : m_payment.cambio(total);
    LEntregado->setText(QStringLiteral("Total %1 — entregado %2")
                            .arg(total.toString(), m_payment.entregado().toString()));
    // The C locale gives the receiver a locale-independent number; an empty string means a visible
    // box is unreadable.
    emit cambioChanged(amountsReadable() ? cambio.toString(QLocale::c()) : QString());
}

bool TcobrarDlg::amountsReadable() const
{
    for (const QLineEdit *box : {ecobra, EpagoTarj}) {
        // Hidden boxes are skipped, so the card box under Contado never blocks the change.
        if (box->isVisibleTo(this) && !Money::parse(box->text()))
            return false;
    }
    return true;
}

bool TcobrarDlg::refused(const std::vector<PagoLinea> &pagos)
{
    const Money total = m_sale.total();
    // The general rule is checked first; the customer's account is checked only when that rule
    // passes.
    std::optional<QString> why = Payment::rechazo(pagos, m_medios, total);
    Money enCuenta;
    for (const PagoLinea &p : pagos) {
        // Sums what goes to current-account methods.
        if (const MedioPago *m = medio(p.idMedio); m && m->tipo == TipoMedio::CuentaCorriente)
            enCuenta += p.importe;
    }
    // The account is checked only for kinds with positive takings.
    if (!why && enCuenta > Money() && documentKindTable::effectOf(m_sale.letter()).takings > 0) {
        try {
            why = rechazoCuenta(cuentaDe(m_db, m_sale.customerId()), enCuenta);
        } catch (const DbError &e) {
            // A failed account read refuses the payment rather than letting it through.
            why = QStringLiteral("No se pudo leer la cuenta del cliente.\n\n") + e.fullText();
        }
    }
    if (why)
        QMessageBox::warning(this, appTitle(), *why);
    return why.has_value();
}

Cobro TcobrarDlg::cobro() const
{
    // A kind that takes no money sends no payment lines; whether to print comes from the checkbox.
    return {sinCobro() ? std::vector<PagoLinea>() : m_payment.lineas(m_idTarjeta),
            Chk1->isChecked()};
}

void TcobrarDlg::OKBtnClick()
{
    if (m_sale.isEmpty()) {
        QMessageBox::warning(this, appTitle(), OpenSale::kNadaQueCobrar);
        return;
    }
    const Cobro c = cobro();
    // The same lines that will be sent are the ones checked.
    if (!sinCobro() && refused(c.pagos))
        return;
    const Money falta = m_sale.total() - m_payment.entregado();
    // For example, a total of 100 with 80 delivered gives 20 missing, and the cashier must confirm
    // saving anyway.
    if (!sinCobro() && falta > Money()
        && !preguntarSiNo(this, appTitle(),
                          QStringLiteral("El pago no cubre el total (faltan %1). ¿Guardar la "
                                         "venta igual?")
                              .arg(falta.toString())))
        return;
    // The dialog stays open; closing is left to ventaGuardada after the store.
    emit cobrado(c);
}

void TcobrarDlg::guardando()
{
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Marks a store in progress, so dejarDeEsperar undoes exactly this once.
    m_guardando = true;
}

void TcobrarDlg::dejarDeEsperar()
{
    // std::exchange makes a second call do nothing, so the cursor is restored only once per
    // guardando.
    if (std::exchange(m_guardando, false)) {
        QApplication::restoreOverrideCursor();
        setEnabled(true);
    }
}

void TcobrarDlg::ventaGuardada()
{
    dejarDeEsperar();
    // The waiting state is cleared before accept closes the dialog.
    accept();
}

void cobrarCon(TcobrarDlg &dlg, Checkout &checkout)
{
    // dlg is the connection's context, so the connection ends with the dialog; checkout must live
    // at least as long.
    QObject::connect(&dlg, &TcobrarDlg::cobrado, &dlg, [&dlg, &checkout](const Cobro &cobro) {
        dlg.guardando();
        // Undoes the waiting state however the lambda ends, including success and a caught error.
        const auto done = qScopeGuard([&dlg] { dlg.dejarDeEsperar(); });
        // Paints the disabled dialog now, before the store blocks the event loop.
        dlg.repaint();
        // Between tries the windows keep repainting while the cashier's input waits.
        sql::RetryWait wait([](int milliseconds) {
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < milliseconds) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents,
                                                int(milliseconds - waited.elapsed()));
                // Sleeps 1 ms per pass, so the loop does not spin when processEvents returns
                // early.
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
