/*
 * Maintains the payment methods through PaymentMethodRecords. Each show reloads the list from the
 * database. Every row keeps its method's id, active flag, name, kind and instalments flag in item
 * data, so choosing a row fills the boxes without a query. Every button that changes the database
 * runs its call through act. act catches DbError, shows it, and reloads the list with the id the
 * action returned selected. The kind box is filled from kindNames, and its index is cast straight
 * to TipoMedio.
 */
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

// What each row of the list keeps of its method.
enum Role { kId = Qt::UserRole, kActivo, kNombre, kTipo, kCuotas };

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
    m_tipo->addItems(PaymentMethodRecords::kindNames());
    m_cuotas = new QCheckBox(QStringLiteral("Toma c&uotas"));
    m_cuotas->setObjectName(QStringLiteral("ChkCuotas"));

    auto *agregar = namedButton(QStringLiteral("&Agregar"), "BAgregar");
    auto *modificar = namedButton(QStringLiteral("&Modificar"), "BModificar");
    auto *subir = namedButton(QStringLiteral("&Subir"), "BSubir");
    auto *bajar = namedButton(QStringLiteral("&Bajar"), "BBajar");
    auto *activar = namedButton(QStringLiteral("Acti&var/desactivar"), "BActivar");
    auto *borrar = namedButton(QStringLiteral("B&orrar"), "BBorrar");
    auto *cerrar = namedButton(QStringLiteral("&Cerrar"), "BCerrar");

    connect(agregar, &QPushButton::clicked, this, [this] {
        act([this] {
            // agregar returns the new method's id, so act reloads the list with the new row
            // selected.
            return m_records.agregar(m_nombre->text(), TipoMedio(m_tipo->currentIndex()),
                                     m_cuotas->isChecked());
        });
    });
    connect(modificar, &QPushButton::clicked, this, [this] {
        act([this] {
            m_records.modificar(selectedId(), m_nombre->text(), TipoMedio(m_tipo->currentIndex()),
                                m_cuotas->isChecked());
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
        // The current flag is read from the row and the opposite is written. With no row, activo
        // is false.
        const bool activo = item && item->data(kActivo).toBool();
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
            // Returning 0 matches no row, so load falls back to the first one.
            return 0;
        });
    });
    connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);
    // The boxes show the chosen method as stored: "Modificar" writes back what they say.
    connect(m_lista, &QListWidget::currentRowChanged, this, [this] {
        const QListWidgetItem *item = m_lista->currentItem();
        if (!item)
            return;
        m_nombre->setText(item->data(kNombre).toString());
        // The kind is set before the instalments flag, because changing the kind runs
        // cuotasFollow, which may clear the box; setting the stored flag afterwards keeps it.
        m_tipo->setCurrentIndex(item->data(kTipo).toInt());
        m_cuotas->setChecked(item->data(kCuotas).toBool());
    });
    // Only a card takes instalments.
    const auto cuotasFollow = [this] {
        const bool tarjeta = TipoMedio(m_tipo->currentIndex()) == TipoMedio::Tarjeta;
        m_cuotas->setEnabled(tarjeta);
        if (!tarjeta)
            m_cuotas->setChecked(false);
    };
    connect(m_tipo, &QComboBox::currentIndexChanged, this, cuotasFollow);
    // Run once at construction so the box starts out matching the initial kind.
    cuotasFollow();

    auto *form = new QFormLayout;
    form->addRow(buddyLabel(QStringLiteral("&Nombre"), m_nombre), m_nombre);
    form->addRow(buddyLabel(QStringLiteral("&Tipo"), m_tipo), m_tipo);
    form->addRow(QString(), m_cuotas);
    auto *side = new QVBoxLayout;
    for (QPushButton *b : {modificar, subir, bajar, activar, borrar})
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
            QString text = QStringLiteral("%1 (%2)").arg(
                m.nombre, PaymentMethodRecords::kindNames().value(int(m.tipo)));
            if (m.cuotas)
                text += QStringLiteral(", en cuotas");
            if (!m.activo)
                text += QStringLiteral(" — inactivo");
            auto *item = new QListWidgetItem(text, m_lista);
            item->setData(kId, m.id);
            item->setData(kActivo, m.activo);
            item->setData(kNombre, m.nombre);
            item->setData(kTipo, int(m.tipo));
            item->setData(kCuotas, m.cuotas);
            // The row whose id matches selectId becomes current as it is added.
            if (m.id == selectId)
                m_lista->setCurrentItem(item);
        }
    } catch (const DbError &e) {
        QMessageBox::critical(this, appTitle(), e.fullText());
    }
    // With no match, the first row is chosen; an empty list leaves nothing selected. Rows added
    // before a DbError stay in the list.
    if (!m_lista->currentItem() && m_lista->count() > 0)
        m_lista->setCurrentRow(0);
}

int TFmedios::selectedId() const
{
    const QListWidgetItem *item = m_lista->currentItem();
    // 0 stands for "no row selected".
    return item ? item->data(kId).toInt() : 0;
}

template <class Action>
void TFmedios::act(Action &&action)
{
    // The current selection is the default, so after a failed action the same row stays selected.
    int select = selectedId();
    try {
        select = action();
    } catch (const DbError &e) {
        QMessageBox::warning(this, appTitle(), e.fullText());
    }
    load(select);
}
