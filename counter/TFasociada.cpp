/*
 * Lets the cashier pick the invoice that a note corrects: by typed number and kind, from the
 * customer's invoice list, or as the customer's last invoice. All three paths end in showInvoice,
 * the only place that sets m_idf and m_lineas, and it does so only when the lines were read. take
 * runs a lookup and marks the found invoice in the list when it is one of those offered. m_buscado
 * remembers the number and kind just looked up, so Aceptar does not search again. After accept,
 * idf and lineasMarcadas give the result.
 */
#include "TFasociada.h"

#include "DbError.h"
#include "FiscalKind.h"
#include "Layouts.h"
#include "Messages.h"
#include "ShopLocale.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The authority's codes of the invoices a shop issues: A and B where it charges VAT, else C.
QList<int> invoiceKinds(bool vatCharging)
{
    // The order here is the order of the kind box, whose first entry starts as the current one.
    return vatCharging ? QList<int>{6, 1} : QList<int>{11};
}

} // namespace

TFasociada::TFasociada(QSqlDatabase db, int idCliente, bool vatCharging, QWidget *parent)
    : QDialog(parent)
    , m_db(std::move(db))
    , m_idCliente(idCliente)
{
    setObjectName(QStringLiteral("Fasociada"));
    setWindowTitle(QStringLiteral("Factura que corrige"));
    Ctipo = new QComboBox(this);
    Ctipo->setObjectName(QStringLiteral("Ctipo"));
    for (int cbteTipo : invoiceKinds(vatCharging))
        Ctipo->addItem(fiscalKind::nameOf(cbteTipo) + u' ' + fiscalKind::letterOf(cbteTipo),
                       cbteTipo);
    Enumero = new QLineEdit(this);
    Enumero->setObjectName(QStringLiteral("Enumero"));
    Enumero->setPlaceholderText(QStringLiteral("00001-00000123"));
    Lfacturas = new QListWidget(this);
    Lfacturas->setObjectName(QStringLiteral("Lfacturas"));
    Llineas = new QListWidget(this);
    Llineas->setObjectName(QStringLiteral("Llineas"));
    Btn_buscar = namedButton(QStringLiteral("&Buscar"), "Btn_buscar", this);
    Btn_aceptar = namedButton(QStringLiteral("&Aceptar"), "Btn_aceptar", this);
    Btn_ultima = namedButton(QStringLiteral("La ú&ltima del cliente"), "Btn_ultima", this);
    Btn_cancelar = namedButton(QStringLiteral("&Cancelar"), "Btn_cancelar", this);
    // With Aceptar as default, Enter in the number box accepts, and that looks up a typed number
    // first.
    Btn_aceptar->setDefault(true);

    auto *row = new QHBoxLayout;
    addLabelled(row, QStringLiteral("&Tipo"), Ctipo);
    addLabelled(row, QStringLiteral("&Número de la factura"), Enumero, 1);
    row->addWidget(Btn_buscar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("La nota corrige la factura:"), this));
    layout->addLayout(row);
    layout->addWidget(buddyLabel(QStringLiteral("&Facturas del cliente"), Lfacturas));
    layout->addWidget(Lfacturas, 1);
    layout->addWidget(
        buddyLabel(QStringLiteral("Marque las &líneas que el cliente devuelve"), Llineas));
    layout->addWidget(Llineas, 2);
    layout->addLayout(buttonRow({Btn_aceptar, Btn_ultima, Btn_cancelar}));
    resize(640, 480);

    try {
        // On a read error the list stays empty, but typing a number or taking the last invoice
        // still works.
        m_facturas = fiscalDocument::facturasDelCliente(m_db, m_idCliente);
    } catch (const DbError &e) {
        QMessageBox::information(this, appTitle(), e.fullText());
    }
    for (const fiscalDocument::FacturaCorregible &f : std::as_const(m_facturas))
        Lfacturas->addItem(QStringLiteral("%1    %2    $ %3")
                               .arg(f.nombre, shoplocale::date(f.fecha), f.total.toString()));

    connect(Lfacturas, &QListWidget::currentRowChanged, this, [this](int i) {
        // currentRowChanged reports -1 when the list has no current row.
        if (i < 0 || i >= m_facturas.size())
            return;
        Enumero->clear(); // the invoice is the one chosen, not one typed before
        showInvoice(m_facturas.at(i).idf);
    });
    connect(Btn_buscar, &QPushButton::clicked, this, &TFasociada::findTyped);
    connect(Btn_aceptar, &QPushButton::clicked, this, [this] {
        // A number typed and not looked up yet is looked up first.
        const QString typed = Enumero->text().trimmed();
        // Example: after Buscar finds "00001-00000123" with kind X, m_buscado holds that text plus
        // X, so Aceptar skips the search. Changing either the number or the kind makes them differ
        // and triggers a new search, and a failed search keeps the dialog open.
        if (!typed.isEmpty() && typed + Ctipo->currentText() != m_buscado && !findTyped())
            return;
        // 0 is the initial value, so it means no invoice has been shown yet.
        if (m_idf == 0) {
            QMessageBox::information(this, appTitle(),
                                     QStringLiteral("Escriba el número de la factura o elíjala "
                                                    "de la lista."));
            return;
        }
        accept();
    });
    connect(Btn_ultima, &QPushButton::clicked, this,
            [this] { take([&] { return fiscalDocument::ultimaDelCliente(m_db, m_idCliente); }); });
    connect(Btn_cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

QList<SaleLine> TFasociada::lineasMarcadas() const
{
    QList<SaleLine> out;
    // Row i of Llineas matches m_lineas[i] because showInvoice fills both together. The bound on
    // both sizes guards any mismatch.
    for (int i = 0; i < Llineas->count() && i < m_lineas.size(); ++i) {
        if (Llineas->item(i)->checkState() == Qt::Checked)
            out << m_lineas.at(i);
    }
    return out;
}

bool TFasociada::findTyped()
{
    const QString typed = Enumero->text().trimmed();
    if (typed.isEmpty()) {
        QMessageBox::information(this, appTitle(),
                                 QStringLiteral("Escriba el número de la factura."));
        return false;
    }
    const int cbteTipo = Ctipo->currentData().toInt();
    if (!take([&] { return fiscalDocument::facturaPorNumero(m_db, typed, cbteTipo, m_idCliente); }))
        return false;
    // This is set after take because showInvoice clears m_buscado.
    m_buscado = typed + Ctipo->currentText();
    return true;
}

bool TFasociada::take(const std::function<int()> &find)
{
    int idf = 0;
    try {
        idf = find();
    } catch (const DbError &e) {
        QMessageBox::information(this, appTitle(), e.fullText());
        return false;
    }
    // The list shows which invoice it is when it is one of those offered.
    for (int i = 0; i < m_facturas.size(); ++i) {
        if (m_facturas.at(i).idf == idf) {
            // Without the blocker, the list's handler would clear the typed number and read the
            // lines a second time.
            const QSignalBlocker quiet(Lfacturas);
            Lfacturas->setCurrentRow(i);
        }
    }
    // A read error inside showInvoice leaves m_idf on the previously shown invoice.
    showInvoice(idf);
    return m_idf == idf;
}

void TFasociada::showInvoice(int idf)
{
    QList<SaleLine> lineas;
    try {
        lineas = fiscalDocument::lineasDe(m_db, idf);
    } catch (const DbError &e) {
        QMessageBox::information(this, appTitle(), e.fullText());
        // Nothing changes on error: the earlier invoice, its lines and its ticks stay.
        return;
    }
    m_idf = idf;
    m_lineas = lineas;
    // The invoice now shown no longer comes from typed text unless findTyped sets this again.
    m_buscado.clear();
    Llineas->clear();
    for (const SaleLine &l : std::as_const(m_lineas)) {
        auto *item = new QListWidgetItem(QStringLiteral("%1  %2    %3 x $ %4 = $ %5")
                                             .arg(l.codigo, l.descripcion,
                                                  l.cantidad.toShortString(), l.precio.toString(),
                                                  l.subtotal.toString()),
                                         Llineas);
        // Items are checkable but not selectable. They start unchecked, so nothing is returned
        // until the cashier ticks it.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}
