/*
 * Shows the pending closing of the register the options name, and stores it once the operator
 * enters the opening float and the counted cash. On each showing, load reads the closing and the
 * number of documents still without a CAE. The float box is then filled from the closing and the
 * counted box is cleared. showFigures redraws every figure and runs again on each edit of either
 * box. Btn_cerrarClick parses both amounts again, asks for confirmation and stores the closing
 * through cierre::guardar. It then accepts and emits cierreGuardado with the closing as stored.
 */
#include "TFcierre.h"

#include "DbError.h"
#include "Layouts.h"
#include "Messages.h"
#include "Options.h"
#include "PendingDocuments.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel *amountLabel(const QString &name)
{
    // Made without a parent; adding it to the form layout reparents it to the dialog.
    auto *l = new QLabel;
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(140);
    return l;
}

QLineEdit *amountBox(const QString &name)
{
    auto *e = new QLineEdit;
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(19);
    e->setFont(f);
    return e;
}

} // namespace

TFcierre::TFcierre(QSqlDatabase db, const Options &options, const Usuario &operador,
                   QWidget *parent)
    : QDialog(parent)
    , m_db(std::move(db))
    , m_options(options)
    , m_operador(operador)
{
    setObjectName(QStringLiteral("Fcierre"));
    setWindowTitle(QStringLiteral("Cierre de caja"));

    LCaja = new QLabel;
    LCaja->setObjectName(QStringLiteral("LCaja"));
    QFont big = LCaja->font();
    big.setBold(true);
    big.setPixelSize(16);
    LCaja->setFont(big);
    LComprobantes = new QLabel;
    LComprobantes->setObjectName(QStringLiteral("LComprobantes"));
    EFondo = amountBox(QStringLiteral("EFondo"));
    LEfectivo = amountLabel(QStringLiteral("LEfectivo"));
    LVuelto = amountLabel(QStringLiteral("LVuelto"));
    LEsperado = amountLabel(QStringLiteral("LEsperado"));
    LTarjeta = amountLabel(QStringLiteral("LTarjeta"));
    EContado = amountBox(QStringLiteral("EContado"));
    LDiferencia = amountLabel(QStringLiteral("LDiferencia"));
    LMedios = new QLabel;
    LMedios->setObjectName(QStringLiteral("LMedios"));
    LPendientesCae = new QLabel;
    LPendientesCae->setObjectName(QStringLiteral("LPendientesCae"));
    // The pending-CAE line is shown bold and red so it stands out; showFigures hides it when the
    // count is zero.
    LPendientesCae->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    QFont bold = font();
    bold.setBold(true);
    for (QLabel *l : {LEsperado, LTarjeta, LDiferencia})
        l->setFont(bold);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Comprobantes:"), LComprobantes);
    form->addRow(QStringLiteral("&Fondo inicial:"), EFondo);
    form->addRow(QStringLiteral("Efectivo recibido:"), LEfectivo);
    form->addRow(QStringLiteral("Vuelto entregado:"), LVuelto);
    form->addRow(QStringLiteral("Efectivo esperado:"), LEsperado);
    form->addRow(QStringLiteral("Efectivo c&ontado:"), EContado);
    form->addRow(QStringLiteral("Diferencia:"), LDiferencia);
    form->addRow(QStringLiteral("Total tarjetas:"), LTarjeta);
    form->addRow(QStringLiteral("Por medio de pago:"), LMedios);
    form->addRow(LPendientesCae);

    Btn_cerrar = namedButton(QStringLiteral("&Cerrar caja"), "Btn_cerrar");
    Btn_cancelar = namedButton(QStringLiteral("C&ancelar"), "Btn_cancelar");
    connect(Btn_cerrar, &QPushButton::clicked, this, &TFcierre::Btn_cerrarClick);
    connect(Btn_cancelar, &QPushButton::clicked, this, &QDialog::reject);
    QHBoxLayout *buttons = buttonRow({Btn_cerrar, Btn_cancelar});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LCaja);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The dialog follows the layout's size hint, so it grows or shrinks when the payment-method
    // table gains or loses rows.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // textEdited fires only on user edits, not on setText. This is why showEvent calls showFigures
    // itself after filling the boxes.
    connect(EFondo, &QLineEdit::textEdited, this, &TFcierre::showFigures);
    connect(EContado, &QLineEdit::textEdited, this, &TFcierre::showFigures);
}

void TFcierre::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!load()) {
        // Closed once the show has finished, so whoever showed it sees it hidden again.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // The float is prefilled from the pending closing; the operator can overwrite it.
    EFondo->setText(m_pendiente.fondo.toString());
    EContado->clear();
    showFigures();
    EContado->setFocus();
}

bool TFcierre::load()
{
    try {
        m_pendiente = cierre::pendiente(m_db, m_options.caja());
        // Both reads share one try. If the count fails, m_pendiente is already replaced but the
        // dialog is still rejected.
        m_pendientesCae = pendingDocuments::count(m_db, m_options.caja());
        return true;
    } catch (const DbError &e) {
        QMessageBox::critical(this, appTitle(),
                              QStringLiteral("No se pudieron leer las ventas de la caja.\n\n")
                                  + e.fullText());
        return false;
    }
}

void TFcierre::showFigures()
{
    const CierreCaja &c = m_pendiente;
    LCaja->setText(QStringLiteral("Caja %1 — cierre Nº %2").arg(c.caja).arg(c.numero));
    // The first and last numbers are dereferenced only when there are documents. Example: 3
    // documents from 120 to 122 read "3, del Nº 120 al Nº 122".
    LComprobantes->setText(c.documentos == 0 ? QStringLiteral("ninguno desde el último cierre")
                                             : QStringLiteral("%1, del Nº %2 al Nº %3")
                                                   .arg(c.documentos)
                                                   .arg(*c.primerDoc)
                                                   .arg(*c.ultimoDoc));
    LEfectivo->setText(c.efectivo.toString());
    LVuelto->setText(c.vuelto.toString());
    LTarjeta->setText(c.tarjeta.toString());
    // One row per method: name, payments, amount.
    QString rows;
    for (const CierreMedio &m : c.medios)
        rows +=
            QStringLiteral(
                "<tr><td>%1</td><td align=right>&nbsp;%2&nbsp;</td><td align=right>%3</td></tr>")
                .arg(m.nombre.toHtmlEscaped())
                .arg(m.cantidad)
                .arg(m.importe.toString());
    LPendientesCae->setText(pendingDocuments::line(m_pendientesCae));
    LPendientesCae->setVisible(m_pendientesCae > 0);
    LMedios->setText(c.medios.empty() ? QStringLiteral("ningún pago")
                                      : QStringLiteral("<table>%1</table>").arg(rows));
    // An empty or unreadable box gives no value, which blanks the figures that depend on it.
    const auto fondo = Money::parse(EFondo->text());
    const auto contado = Money::parse(EContado->text());
    // The copy takes the typed amounts for esperado and diferencia, leaving m_pendiente as read.
    CierreCaja shown = c;
    shown.fondo = fondo.value_or(Money());
    shown.contado = contado.value_or(Money());
    LEsperado->setText(fondo ? shown.esperado().toString() : QString());
    LDiferencia->setText(fondo && contado ? shown.diferencia().toString() : QString());
    // Closing is possible only when both amounts parse. Expected cash needs the float alone; the
    // difference needs both.
    Btn_cerrar->setEnabled(fondo && contado);
}

void TFcierre::Btn_cerrarClick()
{
    const auto fondo = Money::parse(EFondo->text());
    const auto contado = Money::parse(EContado->text());
    // The amounts are parsed again from the boxes, so what is stored is what they hold at the
    // click.
    if (!fondo || !contado)
        return;
    const QString question = QStringLiteral("¿Guardar el cierre Nº %1 de la caja %2? Un cierre "
                                            "guardado no se puede modificar.")
                                 .arg(m_pendiente.numero)
                                 .arg(m_pendiente.caja);
    if (!preguntarSiNo(this, appTitle(), question))
        return;
    CierreCaja stored;
    try {
        // The closing passed is the one read at showing, with the float and counted cash given
        // separately.
        stored = cierre::guardar(m_db, m_pendiente, *fondo, *contado, m_operador);
    } catch (const DbError &e) {
        QMessageBox::critical(this, appTitle(),
                              QStringLiteral("El cierre no se guardó.\n\n") + e.fullText());
        return;
    }
    // The dialog is closed before listeners receive the stored closing.
    accept();
    emit cierreGuardado(stored);
}
