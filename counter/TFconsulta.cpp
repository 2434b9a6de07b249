/*
 * Implements the shared article lookup dialog and the price lookup built on it.
 * ArticleLookupDialog keeps its results in m_found, which is the grid's model. Whenever the
 * current article changes, the grid row follows, the main panel is told and the photo is loaded.
 * Each activation empties the result and the code box, except the one that follows the dialog's
 * own message box, which tell marks through m_telling. TFconsulta adds the code and description
 * search panels and sells the chosen article through the SaleCounter, in the panel's quantity, at
 * the panel's current row.
 */
#include "TFconsulta.h"

#include "CounterPanel.h"
#include "CounterPictures.h"
#include "DbError.h"
#include "EnterKey.h"
#include "Fonts.h"
#include "Layouts.h"
#include "LineEdits.h"
#include "Messages.h"
#include "RadioGroup.h"
#include "SaleCounter.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

ArticleLookupDialog::ArticleLookupDialog(SaleCounter &counter, CounterPanel &panel,
                                         const QString &title, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_counter(counter)
    , m_panel(panel)
{
    setWindowTitle(title);

    EditCodigo = new CodeEdit(this);
    EditCodigo->setObjectName(QStringLiteral("EditCodigo"));
    EditCodigo->setMaxLength(SaleCounter::kMaxCodeLength);
    EditCodigo->setFont(makeFont(font(), 29));

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(&m_found);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setColumnWidth(ArticleList::CODIGO, 88);
    DBGrid1->setColumnWidth(ArticleList::DESCRIPCION, 207);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Grid selection moves m_found's current row. showCurrentArticle moves the grid back only when
    // the rows differ, so the two never loop.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { m_found.setCurrentRow(current.row()); });

    DBImage1 = new QLabel(this);
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    DBImage1->setFrameShape(QFrame::StyledPanel);
    DBImage1->setAlignment(Qt::AlignCenter);
    DBImage1->setScaledContents(true);
    connect(&m_found, &ArticleList::currentChanged, this, &ArticleLookupDialog::showCurrentArticle);
    // Enter in the grid calls the virtual gridEnter, which does nothing in the base class.
    onEnter(DBGrid1, [this] { gridEnter(); });

    SpeedButton1 = namedButton(QStringLiteral("&Terminar"), "SpeedButton1", this);
    // Only hidden, so the dialog keeps its state and is reused on the next showing.
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::hide);
}

QWidget *ArticleLookupDialog::entryPanel(const char *name, const QString &caption, QLineEdit *edit,
                                         QPushButton *button)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QLatin1String(name));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    addLabelled(row, caption, edit, 1);
    if (button)
        row->addWidget(button);
    return panel;
}

void ArticleLookupDialog::showCurrentArticle()
{
    // Syncs the grid when the change came from m_found itself, for example after setArticles.
    if (m_found.currentRow() >= 0 && DBGrid1->currentIndex().row() != m_found.currentRow())
        DBGrid1->setCurrentIndex(m_found.index(m_found.currentRow(), ArticleList::CODIGO));
    const Articulo *a = m_found.current();
    m_panel.mostrarArticulo(a);
    // A photo that cannot be read leaves the box empty; the article itself was found.
    const QImage photo = a && isVisible() ? counterPictures::foto(m_counter.db(), a->id, nullptr)
                                          : QImage();
    DBImage1->setPixmap(QPixmap::fromImage(photo));
}

void ArticleLookupDialog::FormActivate()
{
    m_found.clear();
    EditCodigo->clear();
}

bool ArticleLookupDialog::look(const std::function<QList<Articulo>()> &lookup)
{
    try {
        m_found.setArticles(lookup());
    } catch (const DbError &e) {
        tell(e.fullText());
        return false;
    }
    return true;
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
        // Example: tell while the dialog is active sets m_telling. Closing the box reactivates the
        // dialog, which only clears the flag, so the result stays. Every other activation runs
        // FormActivate.
        if (m_telling)
            m_telling = false;
        else
            FormActivate();
    }
    return QDialog::event(e);
}

void ArticleLookupDialog::showEvent(QShowEvent *e)
{
    // Showing also starts from an empty result, even if no activation follows.
    m_found.clear();
    QDialog::showEvent(e);
}

TFconsulta::TFconsulta(SaleCounter &counter, CounterPanel &panel, QWidget *parent)
    : ArticleLookupDialog(counter, panel, QStringLiteral("Consulta de precios"), parent)
{
    Buscar_por = new RadioGroup(QStringLiteral("Buscar por:"),
                                {QStringLiteral("Código"), QStringLiteral("Descripción")}, 2, this);
    Buscar_por->setObjectName(QStringLiteral("Buscar_por"));
    Buscar_por->setItemIndex(PorCodigo);
    Adicional = new RadioGroup(
        QStringLiteral("Adicional"),
        {QStringLiteral("&Comienza con..."), QStringLiteral("Contiene la &Frase")}, 2, this);
    Adicional->setObjectName(QStringLiteral("Adicional"));
    Adicional->setItemIndex(ComienzaCon);

    Btn_vende_codigo = namedButton(QStringLiteral("&Vender"), "Btn_vende_codigo", this);
    Pcodigo = entryPanel("Pcodigo", QStringLiteral("Ingrese el código:"), EditCodigo,
                         Btn_vende_codigo);

    Edes = new CodeEdit(this);
    Edes->setObjectName(QStringLiteral("Edes"));
    Edes->setFont(EditCodigo->font());
    Btn_vende_descripcion = namedButton(QStringLiteral("&Vender"), "Btn_vende_descripcion", this);
    Pdesc = entryPanel("Pdesc", QStringLiteral("Descripción:"), Edes, Btn_vende_descripcion);
    // Starts hidden to match the initial PorCodigo choice.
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

    connect(Buscar_por, &RadioGroup::itemClicked, this, &TFconsulta::Buscar_porClick);
    // Typed or pasted, the box never holds more than the column: the database would refuse the
    // search with an English error.
    upperCaseAsTyped(Edes);
    connect(Edes, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Text within the limit passes. Longer text is cut back to the limit, and QLineEdit clamps
        // the restored cursor if it lay past the end. setText does not emit textEdited, so this
        // does not run again.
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
    connect(EditCodigo, &CodeEdit::entered, this, &TFconsulta::EditCodigoEnter);
    connect(Edes, &CodeEdit::entered, this, &TFconsulta::EdesEnter);
}

void TFconsulta::Buscar_porClick()
{
    const bool porCodigo = Buscar_por->itemIndex() == PorCodigo;
    Pcodigo->setVisible(porCodigo);
    Pdesc->setVisible(!porCodigo);
    (porCodigo ? EditCodigo : Edes)->setFocus();
}

void TFconsulta::EditCodigoEnter()
{
    look([this] {
        // The counter gives at most one article for a code or label, so the list holds zero or one
        // row.
        const auto found = m_counter.BuscarCodigoOEtiqueta(EditCodigo->text());
        return found ? QList{*found} : QList<Articulo>();
    });
}

void TFconsulta::Btn_vende_codigoClick()
{
    const auto cantidad = m_panel.cantidad();
    // With no quantity from the panel, nothing is sold.
    if (!cantidad)
        return;
    const auto r = m_counter.IngresarCodigoTecleado(EditCodigo->text(), *cantidad,
                                                    m_panel.filaActual());
    // Whatever the counter looked up is shown, even when the sale is refused; an unknown code
    // empties the list.
    if (r.lookedUp)
        m_found.setArticles(r.article ? QList{*r.article} : QList<Articulo>());
    if (!r.added) {
        tell(r.message);
        return;
    }
    // The panel is reset only after a line is added.
    m_panel.setCantidad();
    m_panel.clearCodeBoxes();
}

void TFconsulta::EdesEnter()
{
    const bool contiene = Adicional->itemIndex() == ContieneLaFrase;
    // On a database error the message is already told and the earlier list stays.
    if (!look([&] { return m_counter.BuscarPorDescripcion(Edes->text(), contiene); }))
        return;
    if (m_found.isEmpty()) {
        tell(SaleCounter::kNoEncontrado);
        return;
    }
    // The description box is cleared only when something was found. Focus moves to the grid so
    // Enter sells the current row.
    Edes->clear();
    DBGrid1->setFocus();
}

void TFconsulta::gridEnter()
{
    Btn_vende_descripcionClick();
}

void TFconsulta::Btn_vende_descripcionClick()
{
    // The current article is the grid's selected row, through m_found.
    const Articulo *a = m_found.current();
    if (!a) {
        tell(SaleCounter::kNoEncontrado);
        return;
    }
    const auto cantidad = m_panel.cantidad();
    if (!cantidad)
        return;
    const auto r = m_counter.AgregarArticuloTecleado(*a, *cantidad, m_panel.filaActual());
    if (!r.added) {
        tell(r.message);
        return;
    }
    // Unlike selling by code, only setCantidad runs here; the code boxes are left as they are.
    m_panel.setCantidad();
}
