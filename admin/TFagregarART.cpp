/*
 * Builds the quick add dialog: three boxes under a question, plus Guardar and Salir. Guardar, or
 * Enter in the price box, passes the typed texts to quickadd::agregar. A refusal warns and returns
 * to the code box with the texts kept, while a stored article emits articuloAgregado and clears
 * the boxes. They are also cleared each time the dialog is shown.
 */
#include "TFagregarART.h"

#include "Decimal.h"
#include "Layouts.h"
#include "Messages.h"
#include "QuickAdd.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

TFagregarART::TFagregarART(QSqlDatabase db, QWidget *parent)
    : QDialog(parent)
    , m_db(std::move(db))
{
    setObjectName(QStringLiteral("FagregarART"));
    setWindowTitle(QStringLiteral("Nuevo Artículo"));
    Ecod = new QLineEdit(this);
    Ecod->setObjectName(QStringLiteral("Ecod"));
    QFont big = Ecod->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    Ecod->setFont(big);
    Edes = new QLineEdit(this);
    Edes->setObjectName(QStringLiteral("Edes"));
    importe = new QLineEdit(this);
    importe->setObjectName(QStringLiteral("importe"));
    importe->setAlignment(Qt::AlignRight);
    // The placeholder is the text of a default Money.
    importe->setPlaceholderText(Money().toString());
    // The checks say what is wrong; the boxes only keep what cannot be stored from being typed.
    Ecod->setMaxLength(40);
    Edes->setMaxLength(200);
    Edes->setMinimumWidth(360);
    BTN_G = namedButton(QStringLiteral("&Guardar"), "BTN_G", this);
    // With autoDefault off, neither button becomes the dialog's default, so Enter in the price box
    // saves through returnPressed alone.
    BTN_G->setAutoDefault(false);
    SpeedButton2 = namedButton(QStringLiteral("&Salir"), "SpeedButton2", this);
    SpeedButton2->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    auto *pregunta = new QLabel(QStringLiteral("No exíste el artículo buscado, desea agregarlo?"),
                                this);
    QFont bold = pregunta->font();
    bold.setBold(true);
    pregunta->setFont(bold);
    layout->addWidget(pregunta);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Código"), Ecod);
    form->addRow(QStringLiteral("Descripción"), Edes);
    form->addRow(QStringLiteral("Precio de venta"), importe);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BTN_G);
    buttons->addWidget(SpeedButton2);
    layout->addLayout(buttons);

    connect(BTN_G, &QPushButton::clicked, this, &TFagregarART::BTN_GClick);
    connect(importe, &QLineEdit::returnPressed, this, &TFagregarART::BTN_GClick);
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFagregarART::showEvent(QShowEvent *event)
{
    // Each showing starts empty, with the cursor in the code box.
    QDialog::showEvent(event);
    clear();
}

void TFagregarART::clear()
{
    Ecod->clear();
    Edes->clear();
    importe->clear();
    Ecod->setFocus();
}

void TFagregarART::BTN_GClick()
{
    const quickadd::Result r = quickadd::agregar(m_db, Ecod->text(), Edes->text(), importe->text());
    if (!r.stored) {
        // r.error holds either the refusal sentence or the database's message.
        QMessageBox::warning(this, appTitle(), r.error);
        Ecod->setFocus();
        return;
    }
    // Emitted before the message box, so a listener can show the new article while the message is
    // still open.
    emit articuloAgregado(r.id);
    QMessageBox::information(this, appTitle(),
                             QStringLiteral("Nuevo producto agregado correctamente!"));
    clear();
}
