/*
 * Builds the manual sale dialog and passes its category text and amount to the sale counter. Each
 * showing refills the category box from the counter's list and keeps whatever text it held. OK, or
 * Enter in the amount box, sends the category, the raw amount text and the panel's current row to
 * AgregarManual. When the line is added, the panel is updated and the dialog hides. When it is
 * refused, the counter's message is shown and focus goes back to the amount.
 */
#include "TFManual.h"

#include "CounterPanel.h"
#include "DbError.h"
#include "EnterKey.h"
#include "Fonts.h"
#include "Layouts.h"
#include "Messages.h"
#include "SaleCounter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStyle>

TFManual::TFManual(SaleCounter &counter, CounterPanel &panel, QWidget *parent)
    : QDialog(parent)
    , m_counter(counter)
    , m_panel(panel)
{
    setWindowTitle(QStringLiteral("Venta Manual"));

    Label1 = new QLabel(QStringLiteral("Rubro / Descripción"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(makeFont(QStringLiteral("Arial"), 15, true));
    rubro = new QComboBox(this);
    rubro->setObjectName(QStringLiteral("rubro"));
    rubro->setEditable(true);
    // Typed text stays only as the current text. NoInsert keeps Enter from adding it to the list,
    // which FormShow rebuilds from the counter anyway.
    rubro->setInsertPolicy(QComboBox::NoInsert);
    rubro->setFont(makeFont(QStringLiteral("Tahoma"), 19, false));
    rubro->setCurrentText(QStringLiteral("VARIOS"));
    Label1->setBuddy(rubro);
    nameTextBox(rubro, Label1->text());

    Label2 = new QLabel(QStringLiteral("IMPORTE"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(Label1->font());
    importe = new QLineEdit(this);
    importe->setObjectName(QStringLiteral("importe"));
    importe->setFont(makeFont(QStringLiteral("Arial"), 24, true));
    importe->setAlignment(Qt::AlignRight);
    // Accepts up to seven digits, then an optional dot or comma with up to two decimals. "1234,5"
    // is accepted, and so is an empty box. An eighth integer digit is refused as it is typed.
    importe->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,7}([.,][0-9]{0,2})?")), importe));
    Label2->setBuddy(importe);

    btn_ok = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                             QStringLiteral("&OK"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    BitBtn2 = namedButton(QStringLiteral("&Cerrar"), "BitBtn2", this);
    // Neither button becomes the dialog's default, so Enter in the amount box is left to the
    // onEnter handler and cannot also press a button.
    btn_ok->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(rubro, 1, 0, 1, 2);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(importe, 3, 0);
    grid->addLayout(buttonRow({btn_ok, BitBtn2}), 4, 0, 1, 2);
    setFixedSize(399, 211);

    connect(btn_ok, &QPushButton::clicked, this, &TFManual::btn_okClick);
    // The dialog is closed by adding a line; "&Cerrar" closes it without adding one.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::hide);
    onEnter(importe, [this] { btn_okClick(); });
}

void TFManual::showEvent(QShowEvent *e)
{
    // The list is rebuilt before the base class shows the dialog, so it is never seen stale.
    FormShow();
    QDialog::showEvent(e);
}

void TFManual::FormShow()
{
    QStringList names;
    try {
        names = m_counter.rubros();
    } catch (const DbError &e) {
        QMessageBox::warning(
            this, appTitle(),
            QStringLiteral("No se pudo leer la lista de rubros.\n%1").arg(e.fullText()));
        // On a read error the list and the typed text stay as they were.
        return;
    }
    // clear() also empties the editable text, so it is saved here and put back after the rebuild.
    // The blocker keeps the rebuild from emitting the box's change signals.
    const QString text = rubro->currentText();
    const QSignalBlocker block(rubro);
    rubro->clear();
    rubro->addItems(names);
    // A text that is not in the new list, such as the initial "VARIOS", stays as edit text.
    rubro->setCurrentText(text);
    rubro->setFocus();
}

void TFManual::btn_okClick()
{
    const auto r = m_counter.AgregarManual(rubro->currentText(), importe->text(),
                                           m_panel.filaActual());
    if (!r.added) {
        QMessageBox::warning(this, appTitle(), r.message);
        importe->setFocus();
        return;
    }
    // The panel is touched only once a line is added, so a refusal leaves it as it was.
    m_panel.setCantidad();
    m_panel.clearCodeBoxes();
    hide();
}
