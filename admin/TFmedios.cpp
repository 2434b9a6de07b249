#include "TFmedios.h"

#include "DbError.h"
#include "Layouts.h"
#include "Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QStringList kTipos{QStringLiteral("Efectivo"),         QStringLiteral("Tarjeta"),
                         QStringLiteral("Transferencia"),    QStringLiteral("Billetera (QR)"),
                         QStringLiteral("Cuenta corriente"), QStringLiteral("Otro")};

} // namespace

TFmedios::TFmedios(QSqlDatabase db, QWidget *parent)
    : QDialog(parent)
    , m_records(std::move(db))
{
    setObjectName(QStringLiteral("Fmedios"));
    setWindowTitle(QStringLiteral("Medios de pago"));

    m_lista = new QListWidget;
    m_lista->setObjectName(QStringLiteral("LMedios"));
    m_lista->setMinimumSize(320, 180);
    m_nombre = new QLineEdit;
    m_nombre->setObjectName(QStringLiteral("ENombre"));
    m_nombre->setMaxLength(40);
    m_tipo = new QComboBox;
    m_tipo->setObjectName(QStringLiteral("CTipo"));
    m_tipo->addItems(kTipos);
    m_cuotas = new QCheckBox(QStringLiteral("Toma c&uotas"));
    m_cuotas->setObjectName(QStringLiteral("ChkCuotas"));

    auto *agregar = namedButton(QStringLiteral("&Agregar"), "BAgregar");
    auto *renombrar = namedButton(QStringLiteral("&Renombrar"), "BRenombrar");
    auto *subir = namedButton(QStringLiteral("&Subir"), "BSubir");
    auto *bajar = namedButton(QStringLiteral("&Bajar"), "BBajar");
    auto *activar = namedButton(QStringLiteral("Acti&var/desactivar"), "BActivar");
    auto *borrar = namedButton(QStringLiteral("B&orrar"), "BBorrar");
    auto *cerrar = namedButton(QStringLiteral("&Cerrar"), "BCerrar");

    connect(agregar, &QPushButton::clicked, this, [this] {
        act([this] {
            return m_records.agregar(m_nombre->text(), TipoMedio(m_tipo->currentIndex()),
                                     m_cuotas->isChecked());
        });
    });
    connect(renombrar, &QPushButton::clicked, this, [this] {
        act([this] {
            m_records.renombrar(selectedId(), m_nombre->text());
            return selectedId();
        });
    });
    connect(subir, &QPushButton::clicked, this, [this] {
        act([this] {
            m_records.mover(selectedId(), -1);
            return selectedId();
        });
    });
    connect(bajar, &QPushButton::clicked, this, [this] {
        act([this] {
            m_records.mover(selectedId(), +1);
            return selectedId();
        });
    });
    connect(activar, &QPushButton::clicked, this, [this] {
        const QListWidgetItem *item = m_lista->currentItem();
        const bool activo = item && item->data(Qt::UserRole + 1).toBool();
        act([this, activo] {
            m_records.activar(selectedId(), !activo);
            return selectedId();
        });
    });
    connect(borrar, &QPushButton::clicked, this, [this] {
        if (!preguntarSiNo(this, appTitle(), QStringLiteral("¿Borrar el medio de pago elegido?")))
            return;
        act([this] {
            m_records.borrar(selectedId());
            return 0;
        });
    });
    connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_lista, &QListWidget::currentRowChanged, this, [this] {
        if (const QListWidgetItem *item = m_lista->currentItem())
            m_nombre->setText(item->data(Qt::UserRole + 2).toString());
    });

    auto *form = new QFormLayout;
    form->addRow(buddyLabel(QStringLiteral("&Nombre"), m_nombre), m_nombre);
    form->addRow(buddyLabel(QStringLiteral("&Tipo"), m_tipo), m_tipo);
    form->addRow(QString(), m_cuotas);
    auto *side = new QVBoxLayout;
    for (QPushButton *b : {renombrar, subir, bajar, activar, borrar})
        side->addWidget(b);
    side->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(m_lista);
    top->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(form);
    layout->addLayout(buttonRow({agregar, cerrar}));
}

void TFmedios::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    load();
}

void TFmedios::load(int selectId)
{
    m_lista->clear();
    try {
        for (const MedioPago &m : m_records.lista()) {
            QString text = QStringLiteral("%1 (%2)").arg(m.nombre, kTipos.value(int(m.tipo)));
            if (!m.activo)
                text += QStringLiteral(" — inactivo");
            auto *item = new QListWidgetItem(text, m_lista);
            item->setData(Qt::UserRole, m.id);
            item->setData(Qt::UserRole + 1, m.activo);
            item->setData(Qt::UserRole + 2, m.nombre);
            if (m.id == selectId)
                m_lista->setCurrentItem(item);
        }
    } catch (const DbError &e) {
        QMessageBox::critical(this, appTitle(), e.fullText());
    }
    if (!m_lista->currentItem() && m_lista->count() > 0)
        m_lista->setCurrentRow(0);
}

int TFmedios::selectedId() const
{
    const QListWidgetItem *item = m_lista->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

template <class Action>
void TFmedios::act(Action &&action)
{
    int select = selectedId();
    try {
        select = action();
    } catch (const DbError &e) {
        QMessageBox::warning(this, appTitle(), e.fullText());
    }
    load(select);
}
