/*
 * Runs the ticket designer dialog. A TemplateEditor holds the design, and a QGraphicsScene mirrors
 * it: each band is a captioned white strip stacked top to bottom, and each object is an
 * ObjectItem, kept in m_items[band][object] with the same indexes as the editor. Drags and the
 * properties panel send changes to the editor first; syncItem then copies the result back to that
 * one item, and showProperties refills the panel. Inserting, removing or restoring the built-in
 * design changes indexes, so these rebuild the whole scene. m_loading stops the panel's and the
 * scene's own signals from feeding back while they are filled from the model.
 */
#include "TicketDesigner.h"

#include "Layouts.h"
#include "Messages.h"
#include "ReportEngine.h"
#include "SaleDocument.h"
#include "Templates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyleOptionGraphicsItem>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace reports {

namespace {

constexpr double kCaptionHeight = 18; // pixels above each band strip for its name
constexpr double kHandle = 7;         // side of the resize handle, pixels
// Scene units are pixels and model units are millimetres; every conversion multiplies or divides
// by this.
constexpr double kScale = TicketDesigner::kPixelsPerMm;

struct AlignmentChoice
{
    const char *caption;
    Qt::Alignment value;
};
// The order is the alignment combo's index order, used both to show and to read it.
constexpr AlignmentChoice kAlignments[] = {
    {"Izquierda", Qt::AlignLeft},
    {"Centro", Qt::AlignHCenter},
    {"Derecha", Qt::AlignRight},
};

} // namespace

// One object of the design on the scene: drawn as it prints, moved by dragging, resized by
// dragging its bottom-right handle. The model changes only when the mouse lets go.
class ObjectItem : public QGraphicsItem
{
public:
    ObjectItem(TicketDesigner *designer, ObjectRef ref, const ReportObject &obj, QPointF bandOrigin)
        : m_designer(designer)
        , m_ref(ref)
    {
        setFlags(ItemIsSelectable | ItemIsMovable);
        setObject(obj, bandOrigin);
    }

    ObjectRef ref() const { return m_ref; }

    void setObject(const ReportObject &obj, QPointF bandOrigin)
    {
        prepareGeometryChange();
        m_object = obj;
        m_bandOrigin = bandOrigin;
        m_size = obj.rect.size() * kScale;
        // The model rectangle is in millimetres relative to its band; the item sits in scene
        // pixels, offset by the band's origin.
        setPos(bandOrigin + obj.rect.topLeft() * kScale);
        update();
    }

    QRectF boundingRect() const override
    {
        // Flat lines still get a strip that the mouse can take.
        return QRectF(0, 0, qMax(m_size.width(), kHandle), qMax(m_size.height(), kHandle));
    }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        // The object is drawn in item-local pixels, with the same painting call as printing,
        // scaled by kScale.
        paintObject(*painter, m_object, QRectF(QPointF(), m_size), m_object.displayText(), kScale);
        if (isSelected()) {
            painter->setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(boundingRect());
            painter->fillRect(handle(), QColor(0, 90, 200));
        }
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        // Resizing starts only on an item that is already selected, with the press inside the
        // handle grown by 2 pixels each side. Accepting the event keeps the base class from
        // starting a move.
        m_resizing = isSelected() && handle().adjusted(-2, -2, 2, 2).contains(event->pos());
        if (m_resizing) {
            m_pressPos = event->pos();
            m_pressSize = m_size;
            event->accept();
            return;
        }
        QGraphicsItem::mousePressEvent(event);
    }

    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override
    {
        if (!m_resizing) {
            QGraphicsItem::mouseMoveEvent(event);
            return;
        }
        prepareGeometryChange();
        const QPointF moved = event->pos() - m_pressPos;
        // The new size is the size at the press plus the mouse's travel since then, but never
        // under 1 pixel; the model is not touched until release.
        m_size = QSizeF(qMax(m_pressSize.width() + moved.x(), 1.0),
                        qMax(m_pressSize.height() + moved.y(), 1.0));
        update();
    }

    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        if (!m_resizing)
            QGraphicsItem::mouseReleaseEvent(event);
        m_resizing = false;
        // Every release reports the item's rectangle, moved or not. The editor clamps it to the
        // band, and syncItem then pulls an item dragged outside back in.
        const QPointF topLeft = pos() - m_bandOrigin;
        m_designer->objectDragged(m_ref, QRectF(topLeft / kScale, m_size / kScale));
    }

private:
    QRectF handle() const
    {
        const QRectF r = boundingRect();
        return QRectF(r.right() - kHandle, r.bottom() - kHandle, kHandle, kHandle);
    }

    TicketDesigner *m_designer;
    ObjectRef m_ref;
    ReportObject m_object;
    QPointF m_bandOrigin;
    QSizeF m_size;
    QPointF m_pressPos;
    QSizeF m_pressSize;
    bool m_resizing = false;
};

TicketDesigner::TicketDesigner(ReportTemplate layout, QWidget *parent)
    : QDialog(parent)
    , m_editor(std::move(layout))
{
    setWindowTitle(QStringLiteral("Diseño del ticket"));
    setModal(true);
    // Pixel size of the dialog when it opens.
    resize(1100, 760);

    m_scene = new QGraphicsScene(this);
    m_scene->setBackgroundBrush(QColor(150, 150, 150));
    m_view = new QGraphicsView(m_scene, this);
    m_view->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Scene selection drives the properties panel; m_selection follows it in onSceneSelection.
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &TicketDesigner::onSceneSelection);

    m_fields = new QTreeWidget(this);
    m_fields->setObjectName(QStringLiteral("campos"));
    m_fields->setHeaderLabel(QStringLiteral("Campos"));
    buildFieldList();
    // Double-clicking a field and the button both insert the current tree item.
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, &TicketDesigner::insertChosenField);
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_fields, 1);
    auto *insertField = new QPushButton(QStringLiteral("Insertar &campo"), left);
    connect(insertField, &QPushButton::clicked, this, &TicketDesigner::insertChosenField);
    leftLayout->addWidget(insertField);
    auto *insertTextButton = new QPushButton(QStringLiteral("Insertar &texto"), left);
    connect(insertTextButton, &QPushButton::clicked, this, &TicketDesigner::insertText);
    leftLayout->addWidget(insertTextButton);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(m_view);
    splitter->addWidget(buildProperties());
    splitter->setStretchFactor(1, 1);

    auto *buttons = new QDialogButtonBox(this);
    auto *restore = buttons->addButton(QStringLiteral("&Diseño original"),
                                       QDialogButtonBox::ResetRole);
    auto *saveButton = buttons->addButton(QStringLiteral("&Guardar"), QDialogButtonBox::AcceptRole);
    auto *close = buttons->addButton(QStringLiteral("Ce&rrar"), QDialogButtonBox::RejectRole);
    connect(restore, &QPushButton::clicked, this, &TicketDesigner::restoreBuiltIn);
    connect(saveButton, &QPushButton::clicked, this, &TicketDesigner::save);
    connect(close, &QPushButton::clicked, this, &TicketDesigner::reject);

    auto *layoutBox = new QVBoxLayout(this);
    layoutBox->addWidget(splitter, 1);
    layoutBox->addWidget(buttons);

    // The scene is built only after the properties panel exists, since selecting inside
    // rebuildScene refills the panel.
    rebuildScene();
    showProperties();
}

void TicketDesigner::buildFieldList()
{
    for (const DataSet &set : saleDocumentShape().sets) {
        // Top items are data sets and their children are fields; insertChosenField inserts only
        // children, taking the parent's text as the dataset.
        auto *top = new QTreeWidgetItem(m_fields, {set.name});
        for (const QString &field : set.fieldNames())
            new QTreeWidgetItem(top, {field});
    }
    m_fields->expandAll();
}

QWidget *TicketDesigner::buildProperties()
{
    m_properties = new QWidget(this);
    auto *form = new QFormLayout(m_properties);
    m_text = new QLineEdit(m_properties);
    m_text->setObjectName(QStringLiteral("texto"));
    m_text->setToolTip(QStringLiteral("Un campo se escribe entre corchetes: [frxultdoc.TOTAL]"));
    m_family = new QFontComboBox(m_properties);
    m_size = new QSpinBox(m_properties);
    // Font sizes are limited to 4 to 96 pixels.
    m_size->setRange(4, 96);
    m_size->setSuffix(QStringLiteral(" px"));
    m_bold = new QCheckBox(QStringLiteral("&Negrita"), m_properties);
    m_italic = new QCheckBox(QStringLiteral("Cu&rsiva"), m_properties);
    m_underline = new QCheckBox(QStringLiteral("&Subrayado"), m_properties);
    m_align = new QComboBox(m_properties);
    for (const AlignmentChoice &a : kAlignments)
        m_align->addItem(QString::fromLatin1(a.caption));
    auto makeSpin = [this] {
        auto *spin = new QDoubleSpinBox(m_properties);
        // The spin range is wide; setGeometry then clamps the value to the band and showProperties
        // shows what was kept.
        spin->setRange(0, 1000);
        spin->setDecimals(1);
        spin->setSingleStep(0.5);
        spin->setSuffix(QStringLiteral(" mm"));
        // Position and size apply when editing finishes, not on each keystroke or arrow step.
        connect(spin, &QDoubleSpinBox::editingFinished, this, &TicketDesigner::applyProperties);
        return spin;
    };
    m_x = makeSpin();
    m_y = makeSpin();
    m_w = makeSpin();
    m_h = makeSpin();
    auto *remove = new QPushButton(QStringLiteral("&Eliminar objeto"), m_properties);

    form->addRow(QStringLiteral("Te&xto:"), m_text);
    form->addRow(QStringLiteral("&Fuente:"), m_family);
    nameTextBox(m_family, QStringLiteral("Fuente"));
    form->addRow(QStringLiteral("&Tamaño:"), m_size);
    form->addRow(QString(), m_bold);
    form->addRow(QString(), m_italic);
    form->addRow(QString(), m_underline);
    form->addRow(QStringLiteral("&Alineación:"), m_align);
    form->addRow(QStringLiteral("Izquierda:"), m_x);
    form->addRow(QStringLiteral("Arriba:"), m_y);
    form->addRow(QStringLiteral("Ancho:"), m_w);
    form->addRow(QStringLiteral("Alto:"), m_h);
    form->addRow(QString(), remove);

    // Text applies on editingFinished, while font, style and alignment apply on every change.
    connect(m_text, &QLineEdit::editingFinished, this, &TicketDesigner::applyProperties);
    connect(m_family, &QFontComboBox::currentFontChanged, this, &TicketDesigner::applyProperties);
    connect(m_size, &QSpinBox::valueChanged, this, &TicketDesigner::applyProperties);
    for (QCheckBox *box : {m_bold, m_italic, m_underline})
        connect(box, &QCheckBox::toggled, this, &TicketDesigner::applyProperties);
    connect(m_align, &QComboBox::currentIndexChanged, this, &TicketDesigner::applyProperties);
    connect(remove, &QPushButton::clicked, this, &TicketDesigner::removeSelected);
    return m_properties;
}

QPointF TicketDesigner::bandOrigin(int band) const
{
    // value() gives 0 for a band index not yet recorded; the band's objects start below its
    // caption strip.
    return QPointF(0, m_bandTops.value(band) + kCaptionHeight);
}

void TicketDesigner::rebuildScene()
{
    // The selection is remembered by ref and restored only if the editor still has an object
    // there.
    const ObjectRef keep = m_selection;
    // clear() deletes the selected items and fires selectionChanged; m_loading makes
    // onSceneSelection ignore it.
    m_loading = true;
    m_scene->clear();
    m_items.clear();
    m_bandTops.clear();
    const ReportTemplate &layout = m_editor.layout();
    const double width = layout.printableWidth() * kScale;
    double y = 0;
    for (int b = 0; b < layout.bands.size(); ++b) {
        const Band &band = layout.bands[b];
        m_bandTops.append(y);
        m_scene->addRect(0, y, width, kCaptionHeight, Qt::NoPen, QColor(225, 225, 215));
        QString caption = QStringLiteral("%1 (%2 mm)").arg(bandTitle(band.type)).arg(band.height);
        if (!band.dataset.isEmpty())
            caption += QStringLiteral(": ") + band.dataset;
        auto *label = m_scene->addSimpleText(caption);
        label->setPos(4, y + 2);
        y += kCaptionHeight;
        m_scene->addRect(0, y, width, band.height * kScale, QPen(QColor(120, 120, 120)), Qt::white);
        QList<ObjectItem *> items;
        for (int o = 0; o < band.objects.size(); ++o) {
            auto *item = new ObjectItem(this, {b, o}, band.objects[o], bandOrigin(b));
            m_scene->addItem(item);
            items.append(item);
        }
        m_items.append(items);
        // Each band takes an 18 pixel caption, its height in pixels, and a 6 pixel gap before the
        // next.
        y += band.height * kScale + 6;
    }
    m_scene->setSceneRect(-10, -10, width + 20, y + 20);
    m_loading = false;
    // Cleared so that select sets m_selection only after it has checked the ref.
    m_selection = {};
    select(m_editor.object(keep) ? keep : ObjectRef{});
}

void TicketDesigner::select(ObjectRef ref)
{
    m_scene->clearSelection();
    if (m_editor.object(ref))
        m_items[ref.band][ref.object]->setSelected(true);
    m_selection = m_editor.object(ref) ? ref : ObjectRef{};
    showProperties();
}

QRect TicketDesigner::viewportRect(ObjectRef ref) const
{
    if (!m_editor.object(ref))
        return {};
    const ObjectItem *item = m_items[ref.band][ref.object];
    // Viewport coordinates of the item's drawn area, including the minimum handle strip.
    return m_view->mapFromScene(item->sceneBoundingRect()).boundingRect();
}

void TicketDesigner::syncItem(ObjectRef ref)
{
    if (const ReportObject *obj = m_editor.object(ref))
        m_items[ref.band][ref.object]->setObject(*obj, bandOrigin(ref.band));
}

void TicketDesigner::onSceneSelection()
{
    if (m_loading)
        return;
    const QList<QGraphicsItem *> chosen = m_scene->selectedItems();
    // Only ObjectItems are selectable, because band rectangles and captions keep the default
    // flags, so the cast holds. With several chosen, the first one wins.
    m_selection = chosen.isEmpty() ? ObjectRef{} : static_cast<ObjectItem *>(chosen.first())->ref();
    showProperties();
}

void TicketDesigner::showProperties()
{
    const ReportObject *obj = m_editor.object(m_selection);
    m_properties->setEnabled(obj != nullptr);
    if (!obj)
        return;
    // Filling the widgets fires their change signals; m_loading makes applyProperties ignore them.
    m_loading = true;
    m_text->setEnabled(obj->isTextual());
    m_text->setText(obj->displayText());
    m_family->setCurrentFont(QFont(obj->font.family));
    m_size->setValue(obj->font.pixelSize);
    m_bold->setChecked(obj->font.bold);
    m_italic->setChecked(obj->font.italic);
    m_underline->setChecked(obj->font.underline);
    // The combo shows the last alignment whose bit is set in the object's alignment.
    for (int i = 0; i < int(std::size(kAlignments)); ++i) {
        if (obj->alignment & kAlignments[i].value)
            m_align->setCurrentIndex(i);
    }
    m_x->setValue(obj->rect.x());
    m_y->setValue(obj->rect.y());
    m_w->setValue(obj->rect.width());
    m_h->setValue(obj->rect.height());
    m_loading = false;
}

void TicketDesigner::applyProperties()
{
    const ReportObject *obj = m_editor.object(m_selection);
    if (m_loading || !obj)
        return;
    // Each property is written only when it differs, so an unchanged field does not mark the
    // design modified or rewrite a field as text.
    if (obj->isTextual() && m_text->text() != obj->displayText())
        m_editor.setText(m_selection, m_text->text());
    FontSpec font = obj->font;
    // The family chosen in the list only replaces the stored one when the user picked another:
    // "Arial" stays "Arial" on machines that show a substitute for it.
    if (m_family->currentFont().family() != QFont(font.family).family())
        font.family = m_family->currentFont().family();
    font.pixelSize = m_size->value();
    font.bold = m_bold->isChecked();
    font.italic = m_italic->isChecked();
    font.underline = m_underline->isChecked();
    if (font != obj->font)
        m_editor.setFont(m_selection, font);
    const Qt::Alignment horizontal = kAlignments[qMax(0, m_align->currentIndex())].value;
    if ((obj->alignment & Qt::AlignHorizontal_Mask) != horizontal)
        m_editor.setAlignment(m_selection, horizontal | (obj->alignment & Qt::AlignVertical_Mask));
    const QRectF rect(m_x->value(), m_y->value(), m_w->value(), m_h->value());
    if (rect != obj->rect)
        m_editor.setGeometry(m_selection, rect);
    syncItem(m_selection);
    // Shows the values the editor actually kept, such as a width clamped to the band.
    showProperties();
}

void TicketDesigner::objectDragged(ObjectRef ref, const QRectF &rect)
{
    m_editor.setGeometry(ref, rect);
    syncItem(ref);
    // The panel is refreshed only when the dragged object is the one it shows.
    if (ref == m_selection)
        showProperties();
}

void TicketDesigner::insertChosenField()
{
    const QTreeWidgetItem *chosen = m_fields->currentItem();
    if (!chosen || !chosen->parent())
        return;
    // A new object goes into the selected object's band, else into the detail band or the last
    // band.
    const int band = m_selection.isValid() ? m_selection.band : m_editor.defaultBand();
    const ObjectRef ref = m_editor.insertField(band, chosen->parent()->text(0), chosen->text(0),
                                               {});
    // Set before the rebuild, so rebuildScene keeps the new object selected; an invalid ref from
    // an empty template selects nothing.
    m_selection = ref;
    rebuildScene();
}

void TicketDesigner::insertText()
{
    const int band = m_selection.isValid() ? m_selection.band : m_editor.defaultBand();
    m_selection = m_editor.insertText(band, QStringLiteral("Texto"), {});
    rebuildScene();
}

void TicketDesigner::removeSelected()
{
    m_editor.remove(m_selection);
    m_selection = {};
    // A full rebuild because the objects after the removed one changed index.
    rebuildScene();
}

void TicketDesigner::restoreBuiltIn()
{
    QString error;
    const auto builtIn = builtInTemplate(kTicketTemplate, &error);
    if (!builtIn) {
        QMessageBox::warning(this, appTitle(), error);
        return;
    }
    // replaceLayout marks the design modified; saving it then deletes the saved file because it
    // equals the built-in design.
    m_editor.replaceLayout(*builtIn);
    m_selection = {};
    rebuildScene();
}

bool TicketDesigner::save()
{
    QString error;
    if (!saveTicketTemplate(m_editor.layout(), &error)) {
        QMessageBox::warning(this, appTitle(), error);
        return false;
    }
    // Only a successful save clears the flag, so closing afterwards asks nothing.
    m_editor.setUnmodified();
    return true;
}

void TicketDesigner::reject()
{
    // QDialog routes Escape and the window's close through reject, so every way out asks. "No"
    // closes without saving; Cancel, or Yes with a failed save, keeps the dialog open.
    if (m_editor.isModified()) {
        const Respuesta r = preguntarSiNoCancelar(
            this, appTitle(), QStringLiteral("¿Guardar los cambios del diseño del ticket?"));
        if (r == Respuesta::Cancelar || (r == Respuesta::Si && !save()))
            return;
    }
    QDialog::reject();
}

void showTicketDesigner(QWidget *parent)
{
    QString error;
    std::optional<ReportTemplate> layout;
    if (QFile::exists(savedTicketPath())) {
        // The saved file is opened as stored, without the payment bands documentTemplate would
        // add.
        layout = ReportTemplate::load(savedTicketPath(), &error);
        if (!layout)
            QMessageBox::warning(parent, appTitle(),
                                 error + QStringLiteral(" Se abre el diseño original."));
    }
    if (!layout)
        layout = builtInTemplate(kTicketTemplate, &error);
    if (!layout) {
        QMessageBox::warning(parent, appTitle(), error);
        return;
    }
    TicketDesigner designer(*layout, parent);
    designer.exec();
}

} // namespace reports
