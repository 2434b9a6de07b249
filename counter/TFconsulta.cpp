#include "TFconsulta.h"

#include "CounterPanel.h"
#include "DbError.h"
#include "Fonts.h"
#include "LineEdits.h"
#include "Messages.h"
#include "SaleCounter.h"
#include "Tdm.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QGroupBox *radioGroup(const QString &title, const QStringList &items, QButtonGroup *&group,
                      QWidget *owner)
{
    auto *box = new QGroupBox(title, owner);
    auto *row = new QHBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), box);
        group->addButton(b, i);
        row->addWidget(b);
    }
    group->button(0)->setChecked(true);
    return box;
}

} // namespace

ArticleLookupDialog::ArticleLookupDialog(SaleCounter &counter, CounterPanel &panel,
                                         const QString &title, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_counter(counter)
    , m_panel(panel)
{
    setWindowTitle(title);
    ArticleQuery &qart = m_counter.dm().Qart;

    EditCodigo = new QLineEdit(this);
    EditCodigo->setObjectName(QStringLiteral("EditCodigo"));
    EditCodigo->setMaxLength(SaleCounter::kMaxCodeLength);
    EditCodigo->setFont(makeFont(font(), 29));

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(&qart);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setColumnWidth(ArticleQuery::CODIGO, 88);
    DBGrid1->setColumnWidth(ArticleQuery::DESCRIPCION, 207);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [&qart](const QModelIndex &current) { qart.setCurrentRow(current.row()); });

    DBImage1 = new QLabel(this);
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    DBImage1->setFrameShape(QFrame::StyledPanel);
    DBImage1->setAlignment(Qt::AlignCenter);
    DBImage1->setScaledContents(true);
    connect(&qart, &ArticleQuery::currentChanged, this, &ArticleLookupDialog::showCurrentArticle);

    SpeedButton1 = new QPushButton(QStringLiteral("&Terminar"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::hide);
}

QWidget *ArticleLookupDialog::entryPanel(const char *name, const QString &caption,
                                         QLineEdit *edit, QPushButton *button)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QLatin1String(name));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(caption, panel));
    row->addWidget(edit, 1);
    if (button)
        row->addWidget(button);
    return panel;
}

void ArticleLookupDialog::showCurrentArticle()
{
    const ArticleQuery &qart = m_counter.dm().Qart;
    if (qart.currentRow() >= 0 && DBGrid1->currentIndex().row() != qart.currentRow())
        DBGrid1->setCurrentIndex(qart.index(qart.currentRow(), ArticleQuery::CODIGO));
    // The photo is read only while the dialog is on screen: the main window re-points the
    // shared query at every scan.
    const Articulo *a = qart.current();
    QPixmap photo;
    if (a && isVisible()) {
        try {
            photo.loadFromData(qart.photo(a->id));
        } catch (const DbError &) {
            // A photo that cannot be read leaves the box empty; the article itself was found.
        }
    }
    DBImage1->setPixmap(photo);
}

void ArticleLookupDialog::FormActivate()
{
    m_counter.dm().Qart.close();
    EditCodigo->clear();
}

void ArticleLookupDialog::onEnter(QWidget *widget, std::function<void()> action)
{
    widget->installEventFilter(this);
    m_enterActions.append({widget, std::move(action)});
}

void ArticleLookupDialog::tell(const QString &message)
{
    // Only a dialog that is the active window is activated again when the box closes.
    m_telling = isActiveWindow();
    QMessageBox::information(this, appTitle(), message);
}

bool ArticleLookupDialog::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate) {
        if (m_telling)
            m_telling = false;
        else
            FormActivate();
    }
    return QDialog::event(e);
}

bool ArticleLookupDialog::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        const bool tabMoves = qobject_cast<QLineEdit *>(watched) && key == Qt::Key_Tab;
        if (key == Qt::Key_Return || key == Qt::Key_Enter || tabMoves) {
            for (const auto &[widget, action] : m_enterActions) {
                if (widget == watched) {
                    action();
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

void ArticleLookupDialog::showEvent(QShowEvent *e)
{
    m_counter.dm().Qart.close();
    QDialog::showEvent(e);
}

TFconsulta::TFconsulta(SaleCounter &counter, CounterPanel &panel, QWidget *parent)
    : ArticleLookupDialog(counter, panel, QStringLiteral("Consulta de precios"), parent)
{
    Buscar_por = radioGroup(QStringLiteral("Buscar por:"),
                            {QStringLiteral("Código"), QStringLiteral("Descripción")},
                            Buscar_porItems, this);
    Buscar_por->setObjectName(QStringLiteral("Buscar_por"));
    Adicional
        = radioGroup(QStringLiteral("Adicional"),
                     {QStringLiteral("&Comienza con..."), QStringLiteral("Contiene la &Frase")},
                     AdicionalItems, this);
    Adicional->setObjectName(QStringLiteral("Adicional"));

    Btn_vende_codigo = new QPushButton(QStringLiteral("&Vender"), this);
    Btn_vende_codigo->setObjectName(QStringLiteral("Btn_vende_codigo"));
    Pcodigo = entryPanel("Pcodigo", QStringLiteral("Ingrese el código:"), EditCodigo,
                         Btn_vende_codigo);

    Edes = new QLineEdit(this);
    Edes->setObjectName(QStringLiteral("Edes"));
    Edes->setFont(EditCodigo->font());
    Btn_vende_descripcion = new QPushButton(QStringLiteral("&Vender"), this);
    Btn_vende_descripcion->setObjectName(QStringLiteral("Btn_vende_descripcion"));
    Pdesc = entryPanel("Pdesc", QStringLiteral("Descripción:"), Edes, Btn_vende_descripcion);
    Pdesc->hide();

    auto *top = new QHBoxLayout;
    top->addWidget(Buscar_por);
    top->addWidget(Adicional);
    top->addWidget(SpeedButton1, 0, Qt::AlignBottom);
    auto *result = new QHBoxLayout;
    result->addWidget(DBGrid1, 1);
    result->addWidget(DBImage1);
    DBImage1->setFixedSize(180, 150);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(Pcodigo);
    main->addWidget(Pdesc);
    main->addLayout(result, 1);
    setFixedSize(625, 309);

    connect(Buscar_porItems, &QButtonGroup::idClicked, this, &TFconsulta::Buscar_porClick);
    // Typed or pasted, the box never holds more than the column: the database would refuse the
    // search with an English error.
    upperCaseAsTyped(Edes);
    connect(Edes, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text.size() <= SaleCounter::kMaxDescriptionLength)
            return;
        const int pos = Edes->cursorPosition();
        Edes->setText(Edes->text().left(SaleCounter::kMaxDescriptionLength));
        Edes->setCursorPosition(pos);
        tell(SaleCounter::kDescripcionLarga);
    });
    connect(Btn_vende_codigo, &QPushButton::clicked, this, &TFconsulta::Btn_vende_codigoClick);
    connect(Btn_vende_descripcion, &QPushButton::clicked, this,
            &TFconsulta::Btn_vende_descripcionClick);
    onEnter(EditCodigo, [this] { EditCodigoEnter(); });
    onEnter(Edes, [this] { EdesEnter(); });
    onEnter(DBGrid1, [this] { Btn_vende_descripcionClick(); });
}

void TFconsulta::Buscar_porClick()
{
    const bool porCodigo = Buscar_porItems->checkedId() == PorCodigo;
    Pcodigo->setVisible(porCodigo);
    Pdesc->setVisible(!porCodigo);
    (porCodigo ? EditCodigo : Edes)->setFocus();
}

void TFconsulta::EditCodigoEnter()
{
    try {
        m_counter.BuscarArticulo(EditCodigo->text());
    } catch (const DbError &e) {
        tell(e.fullText());
    }
}

void TFconsulta::Btn_vende_codigoClick()
{
    const auto cantidad = m_panel.cantidad();
    if (!cantidad)
        return;
    const auto r = m_counter.enterCode(EditCodigo->text(), *cantidad, m_panel.filaActual());
    if (!r.added) {
        tell(r.message);
        return;
    }
    m_panel.setCantidad();
    m_panel.clearCodeBoxes();
}

void TFconsulta::EdesEnter()
{
    bool found = false;
    try {
        found = m_counter.BuscarPorDescripcion(Edes->text(),
                                               AdicionalItems->checkedId() == ContieneLaFrase);
    } catch (const DbError &e) {
        tell(e.fullText());
        return;
    }
    if (!found) {
        tell(SaleCounter::kNoEncontrado);
        return;
    }
    Edes->clear();
    DBGrid1->setFocus();
}

void TFconsulta::Btn_vende_descripcionClick()
{
    if (m_counter.dm().Qart.isEmpty()) {
        tell(SaleCounter::kNoEncontrado);
        return;
    }
    const auto cantidad = m_panel.cantidad();
    if (!cantidad)
        return;
    const auto r = m_counter.AgregarArticulo(*cantidad, m_panel.filaActual());
    if (!r.added) {
        tell(r.message);
        return;
    }
    m_panel.setCantidad();
}
