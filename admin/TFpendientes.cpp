/*
 * Lists the documents still waiting for CAE in a table whose rows match m_docs one to one, with a
 * detail text for the selected one and buttons. actualizar reads pendingDocuments::list, rebuilds
 * the table keeping the selected document by its idf, then calls showChosen. showChosen writes the
 * detail and uses pendingDocuments::advice to make the button of the place to mend the default
 * one. The send buttons only mark rows and emit reenvioPedido; whoever sends calls actualizar once
 * the answer comes.
 */
#include "TFpendientes.h"

#include "DbError.h"
#include "DocumentKinds.h"
#include "FiscalCodes.h"
#include "Layouts.h"
#include "Messages.h"
#include "ShopLocale.h"

#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace {

// The order must match the header labels and the cells built in actualizar; Columns is the column
// count.
enum Column { Comprobante, Fecha, Cliente, Total, Caja, Estado, Observacion, Columns };

// A rejection wins over the attempt count; otherwise 0 attempts reads "Sin enviar" and 3 reads
// "Sin respuesta (3 intentos)".
QString estadoOf(const PendingDocument &p)
{
    if (p.estado == u'R')
        return QStringLiteral("Rechazado");
    return p.intentos == 0 ? QStringLiteral("Sin enviar")
                           : QStringLiteral("Sin respuesta (%1 intentos)").arg(p.intentos);
}

} // namespace

TFpendientes::TFpendientes(QSqlDatabase db, QWidget *parent)
    : QDialog(parent)
    , m_db(std::move(db))
{
    setWindowTitle(QStringLiteral("Comprobantes pendientes de CAE"));
    setObjectName(QStringLiteral("Fpendientes"));
    lista = new QTableWidget(0, Columns, this);
    lista->setObjectName(QStringLiteral("lista"));
    lista->setHorizontalHeaderLabels({QStringLiteral("Comprobante"), QStringLiteral("Fecha"),
                                      QStringLiteral("Cliente"), QStringLiteral("Total"),
                                      QStringLiteral("Caja"), QStringLiteral("Estado"),
                                      QStringLiteral("Observación de ARCA")});
    // Read-only rows; extended selection lets several documents go to "Enviar los elegidos" at
    // once.
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lista->verticalHeader()->hide();
    lista->horizontalHeader()->setStretchLastSection(true);
    lista->setMinimumSize(860, 220);

    // The chosen document whole: a long observation scrolls here instead of widening the list.
    LDetalle = new QLabel;
    LDetalle->setObjectName(QStringLiteral("LDetalle"));
    // Plain text, so an observation holding characters such as "<" or "&" shows as written.
    LDetalle->setTextFormat(Qt::PlainText);
    QScrollArea *detalle = scrollingText(LDetalle, 8, this);

    Btn_cliente = namedButton(QStringLiteral("Abrir el c&liente"), "Btn_cliente", this);
    Btn_empresa = namedButton(QStringLiteral("Datos de la e&mpresa"), "Btn_empresa", this);
    Btn_factura = namedButton(QStringLiteral("&Factura electrónica"), "Btn_factura", this);
    Btn_enviar = namedButton(QStringLiteral("&Enviar los elegidos"), "Btn_enviar", this);
    Btn_todos = namedButton(QStringLiteral("Enviar &todos"), "Btn_todos", this);
    Btn_actualizar = namedButton(QStringLiteral("&Actualizar"), "Btn_actualizar", this);
    Btn_cerrar = namedButton(QStringLiteral("&Salir"), "Btn_cerrar", this);
    // Not auto-default, so only the setDefault in showChosen decides which of these three Enter
    // presses.
    for (QPushButton *b : {Btn_cliente, Btn_empresa, Btn_factura})
        b->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buddyLabel(QStringLiteral("&Comprobantes sin autorizar:"), lista));
    layout->addWidget(lista);
    layout->addWidget(detalle);
    layout->addLayout(buttonRow({Btn_cliente, Btn_empresa, Btn_factura}));
    layout->addLayout(buttonRow({Btn_enviar, Btn_todos, Btn_actualizar, Btn_cerrar}));

    connect(lista, &QTableWidget::itemSelectionChanged, this, &TFpendientes::showChosen);
    connect(Btn_cliente, &QPushButton::clicked, this, [this] {
        const int row = lista->currentRow();
        // currentRow is -1 with nothing current, hence the range check.
        if (row >= 0 && row < m_docs.size())
            emit clienteRequested(m_docs.at(row).idCliente);
    });
    connect(Btn_empresa, &QPushButton::clicked, this, &TFpendientes::empresaRequested);
    connect(Btn_factura, &QPushButton::clicked, this, &TFpendientes::facturaRequested);
    connect(Btn_enviar, &QPushButton::clicked, this, [this] {
        // A set sorts the rows, so the IDFs go out in the table's order whatever order the user
        // selected them in.
        std::set<int> rows;
        for (const QModelIndex &i : lista->selectionModel()->selectedRows())
            rows.insert(i.row());
        QList<int> idfs;
        for (const int row : rows)
            idfs << m_docs.at(row).idf;
        // An empty selection gets a hint instead of an empty request.
        if (idfs.isEmpty()) {
            QMessageBox::information(this, appTitle(),
                                     QStringLiteral("Elija los comprobantes a enviar."));
            return;
        }
        send(idfs);
    });
    connect(Btn_todos, &QPushButton::clicked, this, [this] {
        QList<int> idfs;
        for (const PendingDocument &p : std::as_const(m_docs))
            idfs << p.idf;
        // With nothing pending the button does nothing at all.
        if (!idfs.isEmpty())
            send(idfs);
    });
    connect(Btn_actualizar, &QPushButton::clicked, this, &TFpendientes::actualizar);
    connect(Btn_cerrar, &QPushButton::clicked, this, &QDialog::reject);
    // Starts with m_docs empty: the detail says there is nothing pending and Btn_cliente is
    // disabled.
    showChosen();
}

void TFpendientes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Read on every show, since documents may have been authorized while the window was hidden.
    actualizar();
}

void TFpendientes::send(const QList<int> &idfs)
{
    // Until the answers come (each reads the list again), the rows say they went.
    for (int row = 0; row < m_docs.size(); ++row) {
        if (idfs.contains(m_docs.at(row).idf))
            lista->item(row, Estado)->setText(QStringLiteral("Enviando…"));
    }
    // The "Enviando…" texts stay until a later actualizar rebuilds the rows.
    emit reenvioPedido(idfs);
}

bool TFpendientes::actualizar()
{
    QList<PendingDocument> pending;
    try {
        // On a failed read the table and m_docs keep what they showed before.
        pending = pendingDocuments::list(m_db);
    } catch (const DbError &e) {
        QMessageBox::warning(this, appTitle(), e.fullText());
        return false;
    }
    // Kept by idf because rows move: a document with idf 57 on row 4, after the two above it are
    // authorized, is found on row 2 and selected again. If it is gone row 0 is chosen, and no row
    // when the list is empty.
    const int chosen = lista->currentRow() >= 0 && lista->currentRow() < m_docs.size()
                           ? m_docs.at(lista->currentRow()).idf
                           : 0;
    // Blocked so clearing and selecting fire no itemSelectionChanged while the rows and m_docs
    // disagree; showChosen runs once at the end.
    const QSignalBlocker quiet(lista);
    lista->setRowCount(0);
    m_docs = pending;
    int chosenRow = m_docs.isEmpty() ? -1 : 0;
    for (const PendingDocument &p : std::as_const(m_docs)) {
        const int row = lista->rowCount();
        lista->insertRow(row);
        QString comprobante =
            QStringLiteral("%1 Nº %2").arg(documentKindTable::captionOf(p.letra)).arg(p.numero);
        // A null cbteNro means the authority gave no number yet; otherwise its printed number,
        // with the point of sale, follows.
        if (!p.cbteNro.isNull())
            comprobante += QStringLiteral(" (ARCA %1)")
                               .arg(fiscalCodes::printedNumber(p.ptoVta, p.cbteNro.toLongLong()));
        const QStringList cells{comprobante,
                                shoplocale::date(p.fecha),
                                p.cliente,
                                p.total.toString(),
                                p.caja,
                                estadoOf(p),
                                QString(p.observaciones).replace(u'\n', QStringLiteral(" · "))};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            if (c == Observacion)
                item->setToolTip(p.observaciones);
            if (c == Total)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lista->setItem(row, c, item);
        }
        if (p.idf == chosen)
            chosenRow = row;
    }
    // Sized after all rows are in, so the widest content of any row counts.
    lista->resizeColumnsToContents();
    if (chosenRow >= 0)
        lista->selectRow(chosenRow);
    showChosen();
    return true;
}

void TFpendientes::showChosen()
{
    const int row = lista->currentRow();
    // The current row can outlive an empty selection (a ctrl-click deselects it), and that counts
    // as nothing chosen.
    const bool any = row >= 0 && row < m_docs.size() && !lista->selectedItems().isEmpty();
    // A document with no customer id (0 or less) has no customer to open.
    Btn_cliente->setEnabled(any && m_docs.at(row).idCliente > 0);
    if (!any) {
        LDetalle->setText(m_docs.isEmpty()
                              ? QStringLiteral("No hay comprobantes pendientes de CAE.")
                              : QStringLiteral("Elija un comprobante para ver qué pasó con él."));
        return;
    }
    const PendingDocument &p = m_docs.at(row);
    // The advice gives the text for "Qué hacer" and the place where the mending is done.
    const PendingAdvice advice = pendingDocuments::advice(p);
    QString text = pendingDocuments::description(p) + QStringLiteral(".\n");
    if (!p.observaciones.isEmpty())
        text += (p.estado == u'R' ? QStringLiteral("ARCA lo rechazó:\n")
                                  : QStringLiteral("Último intento:\n"))
                + p.observaciones + u'\n';
    text += QStringLiteral("Qué hacer: ") + advice.text;
    LDetalle->setText(text);
    // The button of the place to mend is the one Enter presses.
    QPushButton *const mend = advice.place == PendingAdvice::Customer   ? Btn_cliente
                              : advice.place == PendingAdvice::Shop     ? Btn_empresa
                              : advice.place == PendingAdvice::Settings ? Btn_factura
                                                                        : nullptr;
    // All three are set each time so an earlier default does not linger; a disabled button is
    // never made default, so customer advice on a document without a customer leaves none.
    for (QPushButton *b : {Btn_cliente, Btn_empresa, Btn_factura})
        b->setDefault(b == mend && b->isEnabled());
}
