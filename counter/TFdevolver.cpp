#include "TFdevolver.h"

#include "CounterPanel.h"
#include "DbError.h"
#include "SaleCounter.h"
#include "Tdm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TFdevolver::TFdevolver(SaleCounter &counter, CounterPanel &panel, const Options &options,
                       QWidget *parent)
    : ArticleLookupDialog(counter, panel, QStringLiteral("Consulta de precios"), parent)
    , m_options(options)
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

    Btn_devol = new QPushButton(QStringLiteral("&Devolver"), this);
    Btn_devol->setObjectName(QStringLiteral("Btn_devol"));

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
    onEnter(EditCodigo, [this] { EditCodigoEnter(); });
    // Any other lookup (here or at the counter) forgets what the code read last gives back.
    connect(&counter.dm().Qart, &ArticleQuery::currentChanged, this, [this] { m_cantidad.reset(); });
}

void TFdevolver::FormActivate()
{
    ArticleLookupDialog::FormActivate();
    Btn_devol->setEnabled(!m_counter.sale().total().isZero());
}

void TFdevolver::EditCodigoEnter()
{
    try {
        m_cantidad = m_counter.BuscarDevolucion(EditCodigo->text(), m_options);
    } catch (const DbError &e) {
        tell(e.fullText());
    }
    EditCodigo->clear();
}

void TFdevolver::Btn_devolClick()
{
    const auto r = m_counter.returnCurrent(m_panel.filaActual(),
                                           m_cantidad.value_or(Quantity::fromUnits(Quantity::unit)));
    if (!r.added) {
        tell(r.message);
        return;
    }
    hide();
}
