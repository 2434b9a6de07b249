#include "TFpendientes.h"

#include "DbError.h"
#include "FiscalCodes.h"
#include "Layouts.h"
#include "Messages.h"
#include "PendingDocuments.h"
#include "ShopLocale.h"

#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

TFpendientes::TFpendientes(QSqlDatabase db, QWidget *parent)
    : QDialog(parent)
    , m_db(std::move(db))
{
    setWindowTitle(QStringLiteral("Comprobantes pendientes de CAE"));
    setObjectName(QStringLiteral("Fpendientes"));
    lista = new QTableWidget(0, 9, this);
    lista->setObjectName(QStringLiteral("lista"));
    lista->setHorizontalHeaderLabels(
        {QStringLiteral("Número"), QStringLiteral("Fecha"), QStringLiteral("Letra"),
         QStringLiteral("Cliente"), QStringLiteral("Total"), QStringLiteral("Caja"),
         QStringLiteral("Comprobante"), QStringLiteral("Estado"), QStringLiteral("Observaciones")});
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lista->verticalHeader()->hide();
    lista->horizontalHeader()->setStretchLastSection(true);
    lista->setMinimumSize(860, 300);

    Btn_enviar = namedButton(QStringLiteral("&Enviar los elegidos"), "Btn_enviar", this);
    Btn_todos = namedButton(QStringLiteral("Enviar &todos"), "Btn_todos", this);
    Btn_actualizar = namedButton(QStringLiteral("&Actualizar"), "Btn_actualizar", this);
    Btn_cerrar = namedButton(QStringLiteral("&Salir"), "Btn_cerrar", this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buddyLabel(QStringLiteral("&Comprobantes sin autorizar:"), lista));
    layout->addWidget(lista);
    layout->addLayout(buttonRow({Btn_enviar, Btn_todos, Btn_actualizar, Btn_cerrar}));

    connect(Btn_enviar, &QPushButton::clicked, this, [this] {
        std::set<int> rows;
        for (const QModelIndex &i : lista->selectionModel()->selectedRows())
            rows.insert(i.row());
        QList<int> idfs;
        for (const int row : rows)
            idfs << m_idfs.at(row);
        if (idfs.isEmpty()) {
            QMessageBox::information(this, appTitle(),
                                     QStringLiteral("Elija los comprobantes a enviar."));
            return;
        }
        emit reenvioPedido(idfs);
    });
    connect(Btn_todos, &QPushButton::clicked, this, [this] {
        if (!m_idfs.isEmpty())
            emit reenvioPedido(m_idfs);
    });
    connect(Btn_actualizar, &QPushButton::clicked, this, &TFpendientes::actualizar);
    connect(Btn_cerrar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFpendientes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    actualizar();
}

bool TFpendientes::actualizar()
{
    QList<PendingDocument> pending;
    try {
        pending = pendingDocuments::list(m_db);
    } catch (const DbError &e) {
        QMessageBox::warning(this, appTitle(), e.fullText());
        return false;
    }
    lista->setRowCount(0);
    m_idfs.clear();
    for (const PendingDocument &p : std::as_const(pending)) {
        const int row = lista->rowCount();
        lista->insertRow(row);
        const QString comprobante = QStringLiteral("Tipo %1 · %2")
                                        .arg(p.cbteTipo)
                                        .arg(p.cbteNro.isNull()
                                                 ? QStringLiteral("%1, sin número aún")
                                                       .arg(p.ptoVta, 5, 10, QLatin1Char(u'0'))
                                                 : fiscalCodes::printedNumber(
                                                     p.ptoVta, p.cbteNro.toLongLong()));
        const QString estado = p.estado == u'R'
                                   ? QStringLiteral("Rechazado")
                                   : QStringLiteral("Pendiente (%1 intentos)").arg(p.intentos);
        const QStringList cells{QString::number(p.numero),
                                shoplocale::date(p.fecha),
                                p.letra,
                                p.cliente,
                                p.total.toString(),
                                p.caja,
                                comprobante,
                                estado,
                                QString(p.observaciones).replace(u'\n', QStringLiteral(" · "))};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            if (c == 8)
                item->setToolTip(p.observaciones);
            if (c == 0 || c == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lista->setItem(row, c, item);
        }
        m_idfs << p.idf;
    }
    lista->resizeColumnsToContents();
    return true;
}
