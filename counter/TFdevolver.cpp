/*
 * Builds the return dialog on top of ArticleLookupDialog. It has a code entry, a one-row grid and
 * an image of the article found, and a "&Devolver" button. Entering a code runs the lookup through
 * the counter's BuscarDevolucion, which also fixes the quantity in m_cantidad. The button then
 * gives the current match back to the open sale at the panel's current row with that quantity, so
 * a code must be entered before the button has anything to return.
 */
#include "TFdevolver.h"

#include "CounterPanel.h"
#include "Layouts.h"
#include "LineEdits.h"
#include "SaleCounter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TFdevolver::TFdevolver(SaleCounter &counter, CounterPanel &panel, QWidget *parent)
    : ArticleLookupDialog(counter, panel, QStringLiteral("Consulta de precios"), parent)
{
    auto *Pcodigo = entryPanel("Pcodigo", QStringLiteral("Ingrese el código:"), EditCodigo,
                               nullptr);

    auto *Label1 = new QLabel(QStringLiteral("Producto localizado"), this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    // One row high: the article found.
    DBGrid1->setFixedHeight(DBGrid1->horizontalHeader()->sizeHint().height()
                            + DBGrid1->verticalHeader()->defaultSectionSize() + 4);

    Btn_devol = namedButton(QStringLiteral("&Devolver"), "Btn_devol", this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Pcodigo, 0, 0, 1, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(DBGrid1, 2, 0, Qt::AlignTop);
    grid->addWidget(DBImage1, 1, 1, 3, 1);
    DBImage1->setFixedSize(160, 130);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Btn_devol);
    buttons->addWidget(SpeedButton1);
    buttons->addStretch();
    grid->addLayout(buttons, 3, 0, Qt::AlignBottom);
    grid->setRowStretch(2, 1);
    setFixedSize(625, 257);

    connect(Btn_devol, &QPushButton::clicked, this, &TFdevolver::Btn_devolClick);
    connect(EditCodigo, &CodeEdit::entered, this, &TFdevolver::EditCodigoEnter);
}

void TFdevolver::FormActivate()
{
    ArticleLookupDialog::FormActivate();
    // Checked on each activation, after the base class has done its part, so the button follows
    // the sale as it is at that moment.
    Btn_devol->setEnabled(!m_counter.sale().total().isZero());
}

void TFdevolver::EditCodigoEnter()
{
    look([this] {
        const auto found = m_counter.BuscarDevolucion(EditCodigo->text());
        // A miss resets the quantity to one unit, so a label's weight read earlier does not carry
        // over to the next article.
        m_cantidad = found ? found->cantidad : Quantity::fromUnits(Quantity::unit);
        // The lookup always yields a list of zero or one article.
        return found ? QList{found->articulo} : QList<Articulo>();
    });
    // The box is emptied after each lookup, so the next scan starts from an empty box.
    EditCodigo->clear();
}

void TFdevolver::Btn_devolClick()
{
    const Articulo *a = m_found.current();
    if (!a) {
        // Without a current match nothing is returned and the cashier is told it was not found.
        tell(SaleCounter::kNoEncontrado);
        return;
    }
    const auto r = m_counter.Devolver(*a, m_panel.filaActual(), m_cantidad);
    if (!r.added) {
        // A refusal shows the counter's message and leaves the dialog open for another code.
        tell(r.message);
        return;
    }
    hide();
}
