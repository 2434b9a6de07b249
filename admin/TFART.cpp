/*
 * Builds the articles window on top of the shared record window. The navigator and exit button
 * move into a top bar beside the import and categories buttons, a code search sits below, and the
 * field form and a read-only grid become two tabs beside the picture. The current row of
 * ArticleRecords drives every view: the category box is refilled before each reset, the picture is
 * redrawn on every current change, and a finished import reloads the rows. A search that finds
 * nothing and reports no error emits codigoNoEncontrado.
 */
#include "TFART.h"

#include "ArticleFields.h"
#include "DbError.h"
#include "FiscalBoxes.h"
#include "ImportWizard.h"
#include "Layouts.h"
#include "Messages.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

// The tooltips handed to the navigator, in this order.
const QStringList TFART::kHints{
    QStringLiteral("Primer registro"),        QStringLiteral("Registro anterior"),
    QStringLiteral("Siguiente registro"),     QStringLiteral("Ultimo registro"),
    QStringLiteral("Nuevo Articulo"),         QStringLiteral("Eliminar Actual"),
    QStringLiteral("Modificar seleccionado"), QStringLiteral("Guardar cambios"),
    QStringLiteral("Cancelar Cambios"),       QStringLiteral("Refrescar"),
};

namespace {

// autoDefault is off for every button made here, so none of them acts as a default button on
// Enter.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = namedButton(text, name, parent);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFART::TFART(QSqlDatabase db, QWidget *parent)
    : OwningRecordWindow(std::make_unique<ArticleRecords>(std::move(db)),
                         QStringLiteral("Ingreso de artículos"), parent)
{
    setObjectName(QStringLiteral("FART"));
    navigator->setHints(kHints);
    ArticleRecords &model = records();

    // The navigator and "&Salir" move from the shared shape into the top bar.
    layout()->removeWidget(navigator);
    // Btn_salir sits in one of the shared shape's nested layouts, so each child layout is asked to
    // drop it; a layout that lacks it is left unchanged.
    for (QLayout *l : layout()->findChildren<QLayout *>())
        l->removeWidget(Btn_salir);
    layout()->removeWidget(fields());
    SpeedButton2 = button(this, "SpeedButton2", QStringLiteral("&Importar..."));
    SpeedButton3 = button(this, "SpeedButton3", QStringLiteral("&Rubros"));
    auto *bar = new QHBoxLayout;
    bar->addWidget(navigator, 1);
    bar->addWidget(SpeedButton2);
    bar->addWidget(SpeedButton3);
    bar->addWidget(Btn_salir);
    top()->addLayout(bar);

    Ebusca = new QLineEdit(this);
    Ebusca->setObjectName(QStringLiteral("Ebusca"));
    Ebusca->setMaxLength(40);
    Btn_buscar = button(this, "Btn_buscar", QStringLiteral("&Buscar"));
    auto *search = new QHBoxLayout;
    addLabelled(search, QStringLiteral("B&uscar código"), Ebusca);
    search->addWidget(Btn_buscar);
    search->addStretch();
    top()->addLayout(search);

    addText(QStringLiteral("Nº de ficha"), QStringLiteral("ID"), 0);
    // Adds a text box captioned from the article field's description, with the given maximum
    // length.
    const auto captioned = [this](const char *column, int maxLength) {
        return addText(articles::field(QLatin1String(column))->caption, QLatin1String(column),
                       maxLength);
    };
    captioned("CODIGO", 15);
    captioned("COD_EXTRA", 15);
    captioned("DESCRIPCION", 60);
    QComboBox *rubro = addChoice(articles::field(QStringLiteral("ID_RUBRO"))->caption,
                                 QStringLiteral("ID_RUBRO"), {});
    rubro->setEditable(false);
    // The names are loaded just before the rows, so the box knows them when it shows a row. A
    // search also resets the rows: the box is filled again only when the names changed.
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, rubro, [rubro, &model] {
        QStringList shown;
        for (int i = 0; i < rubro->count(); ++i)
            shown << rubro->itemText(i);
        if (shown == model.rubros())
            return;
        rubro->clear();
        rubro->addItems(model.rubros());
    });
    // Only an article sold by weight takes a typed quantity with decimals at the counter.
    auto *porPeso = new CodeChoice(this);
    porPeso->setObjectName(QStringLiteral("CPOR_PESO"));
    // Item 0 already exists and is only relabelled; the weight choice is added with code 1.
    porPeso->setItemText(0, QStringLiteral("Por unidades"));
    porPeso->addCode(QStringLiteral("Por peso (kg)"), 1);
    addRow(QStringLiteral("Se &vende"), porPeso);
    navigator->bind(porPeso, QStringLiteral("POR_PESO"));
    for (const char *column :
         {"COSTO", "PRECIO_VTA", "PRECIO_VTA_2", "IVA", "CANTIDAD_C", "CANTIDAD_V"})
        captioned(column, 14)->setAlignment(Qt::AlignRight);
    // The stock is shown bold and one and a half times larger, so a 10-point font becomes 15
    // points.
    QLineEdit *stock = addText(QStringLiteral("STOCK"), QStringLiteral("STOCK"), 0);
    QFont big = stock->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    stock->setFont(big);
    stock->setAlignment(Qt::AlignRight);
    stock->setMaximumWidth(160);

    // The grid is read-only, and all editing happens on the form page. The category id and the
    // photo flag stay hidden.
    DBGrid1 = addGrid("DBGrid1");
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setColumnHidden(model.column(QStringLiteral("ID_RUBRO")), true);
    DBGrid1->setColumnHidden(model.column(ArticleRecords::kHasPhoto), true);
    for (const QString &name :
         {QStringLiteral("COSTO"), QStringLiteral("PRECIO_VTA"), QStringLiteral("PRECIO_VTA_2"),
          QStringLiteral("IVA"), QStringLiteral("CANTIDAD_C"), QStringLiteral("CANTIDAD_V"),
          QStringLiteral("STOCK")})
        DBGrid1->setColumnWidth(model.column(name), 85);
    DBGrid1->setColumnWidth(model.column(QStringLiteral("ID")), 60);
    DBGrid1->setColumnWidth(model.column(QStringLiteral("DESCRIPCION")), 240);
    // The form and the grid are pages of one tab widget, so one shows at a time, and both show the
    // same model.
    pager = new QTabWidget(this);
    pager->setObjectName(QStringLiteral("pager"));
    pager->addTab(fields(), QStringLiteral("Fic&ha"));
    pager->addTab(DBGrid1, QStringLiteral("&Listado"));

    img = new QLabel(this);
    img->setObjectName(QStringLiteral("img"));
    img->setFixedSize(220, 220);
    img->setAlignment(Qt::AlignCenter);
    img->setFrameShape(QFrame::StyledPanel);
    BTN_FOTO = button(this, "BTN_FOTO", QStringLiteral("Cargar &Foto"));
    SpeedButton1 = button(this, "SpeedButton1", QStringLiteral("&Consultar"));
    auto *right = new QVBoxLayout;
    right->addWidget(img);
    right->addWidget(BTN_FOTO);
    right->addWidget(SpeedButton1);
    right->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(pager, 1);
    body->addLayout(right);
    top()->addLayout(body, 1);
    // The body takes the extra height inside the top part, and the top part takes the window's
    // extra height.
    static_cast<QBoxLayout *>(layout())->setStretchFactor(top(), 1);
    resize(960, 560);

    connect(Ebusca, &QLineEdit::returnPressed, this, &TFART::Btn_buscarClick);
    connect(Btn_buscar, &QPushButton::clicked, this, &TFART::Btn_buscarClick);
    connect(BTN_FOTO, &QPushButton::clicked, this, &TFART::BTN_FOTOClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFART::consultaRequested);
    // The wizard stays hidden until "&Importar..." shows it. After an import the rows are
    // reloaded, with a warning if that fails.
    QImp = new ImportWizard(records().database(), this);
    QImp->setObjectName(QStringLiteral("QImp"));
    connect(SpeedButton2, &QPushButton::clicked, QImp, &QWidget::show);
    connect(QImp, &ImportWizard::importado, this, [this] {
        if (!records().refresh())
            QMessageBox::warning(this, appTitle(), records().lastError());
    });
    connect(SpeedButton3, &QPushButton::clicked, this, &TFART::rubrosRequested);
    connect(&model, &RecordModel::currentChanged, this, &TFART::showPhoto);
}

void TFART::showEvent(QShowEvent *event)
{
    // Calls the base showEvent first, then puts the cursor in the search box so a code can be
    // typed at once.
    RecordWindow::showEvent(event);
    Ebusca->setFocus();
}

void TFART::Btn_buscarClick()
{
    // An empty box searches nothing. A false result with an empty lastError means no such code and
    // asks for the quick add, while a non-empty lastError is a database failure shown as a
    // warning.
    if (Ebusca->text().isEmpty())
        return;
    if (records().buscar(Ebusca->text()))
        return;
    if (!records().lastError().isEmpty()) {
        QMessageBox::warning(this, appTitle(), records().lastError());
        return;
    }
    emit codigoNoEncontrado();
}

void TFART::mostrarArticulo(int id)
{
    // A failed goToId warns only when it left an error.
    if (!records().goToId(id) && !records().lastError().isEmpty())
        QMessageBox::warning(this, appTitle(), records().lastError());
}

void TFART::BTN_FOTOClick()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Foto del artículo"), QString(),
        QStringLiteral("Imágenes (*.bmp *.jpg *.jpeg *.png);;Bitmaps (*.bmp)"));
    // A cancelled dialog returns an empty path, and nothing is loaded.
    if (!path.isEmpty())
        cargarFoto(path);
}

void TFART::cargarFoto(const QString &path)
{
    QString why;
    if (!records().loadPhoto(path, &why))
        QMessageBox::warning(this, appTitle(), why);
}

void TFART::showPhoto()
{
    QPixmap picture;
    img->setToolTip(QString());
    // The tooltip is cleared first, so it shows only the latest failure. A DbError, an empty photo
    // or unreadable data all leave a null picture, which empties the label.
    try {
        picture.loadFromData(records().photo());
    } catch (const DbError &e) {
        img->setToolTip(e.fullText());
    }
    // Scaled to the label less 4 pixels each way, 216 by 216 for the 220 label, to stay inside the
    // frame with its aspect kept.
    img->setPixmap(picture.isNull() ? QPixmap()
                                    : picture.scaled(img->size() - QSize(4, 4), Qt::KeepAspectRatio,
                                                     Qt::SmoothTransformation));
}
