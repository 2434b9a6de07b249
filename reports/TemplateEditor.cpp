/*
 * Edits a ReportTemplate in memory, with no window, addressing objects by an ObjectRef of band and
 * index. Every change to an existing object goes through mutableObject, which checks the reference
 * and marks the design modified. setGeometry keeps each rectangle inside its band and rounds it to
 * tenths of a millimetre. Inserting appends to the band and then places the new object through
 * setGeometry. Removing an object shifts the indexes of later objects in its band, so callers must
 * treat older refs to that band as stale.
 */
#include "TemplateEditor.h"

#include <QRegularExpression>

namespace reports {

namespace {

// A new object's size: one line of the ticket's body font, a third of the ticket wide.
constexpr QSizeF kNewObjectSize{30, 4.5};

} // namespace

TemplateEditor::TemplateEditor(ReportTemplate layout)
    : m_layout(std::move(layout))
{
}

const ReportObject *TemplateEditor::object(ObjectRef ref) const
{
    // Both indexes are range-checked, so a default ObjectRef of -1, -1 gives null.
    if (ref.band < 0 || ref.band >= m_layout.bands.size())
        return nullptr;
    const QList<ReportObject> &objects = m_layout.bands[ref.band].objects;
    return ref.object >= 0 && ref.object < objects.size() ? &objects[ref.object] : nullptr;
}

ReportObject *TemplateEditor::mutableObject(ObjectRef ref)
{
    if (!object(ref))
        return nullptr;
    // The flag is set as soon as a valid ref is asked for, whether or not the caller then changes
    // anything.
    m_modified = true;
    return &m_layout.bands[ref.band].objects[ref.object];
}

int TemplateEditor::defaultBand() const
{
    for (int i = 0; i < m_layout.bands.size(); ++i) {
        if (m_layout.bands[i].type == BandType::DetailData)
            return i;
    }
    // A template with no bands gives -1, which insert rejects.
    return int(m_layout.bands.size()) - 1;
}

QRectF TemplateEditor::setGeometry(ObjectRef ref, const QRectF &rect)
{
    ReportObject *obj = mutableObject(ref);
    if (!obj)
        return {};
    const double bandWidth = m_layout.printableWidth();
    const double bandHeight = m_layout.bands[ref.band].height;
    // Lines may be flat; every other object keeps a size that can still be grabbed.
    const double minSize = obj->kind == ObjectKind::Line ? 0 : kMinSize;
    const double w = qBound(minSize, rect.width(), bandWidth);
    const double h = qBound(minSize, rect.height(), bandHeight);
    // Size is clamped first, so the position can leave room for it. With a band 72 wide and 10
    // high, asking for (70, 8, 30, 4.5) keeps the size and moves the object to x 42, y 5.5.
    const double x = qBound(0.0, rect.x(), bandWidth - w);
    const double y = qBound(0.0, rect.y(), bandHeight - h);
    // Tenths of a millimetre are as fine as anyone places things on paper.
    auto tenth = [](double v) { return qRound(v * 10) / 10.0; };
    // 12.345 becomes qRound(123.45) / 10 = 12.3.
    obj->rect = QRectF(tenth(x), tenth(y), tenth(w), tenth(h));
    return obj->rect;
}

void TemplateEditor::setText(ObjectRef ref, const QString &text)
{
    ReportObject *obj = mutableObject(ref);
    if (!obj || !obj->isTextual())
        return;
    // The whole trimmed text must be one bracketed pair of word characters. "[frxultdoc.TOTAL]"
    // becomes a field with dataset frxultdoc and field TOTAL. "Total: [frxultdoc.TOTAL]" stays a
    // text.
    static const QRegularExpression single(QStringLiteral(R"(^\[(\w+)\.(\w+)\]$)"));
    const QRegularExpressionMatch m = single.match(text.trimmed());
    if (m.hasMatch()) {
        obj->kind = ObjectKind::DataField;
        obj->dataset = m.captured(1);
        obj->field = m.captured(2);
        obj->text.clear();
    } else {
        obj->kind = ObjectKind::Text;
        obj->text = text;
        obj->dataset.clear();
        obj->field.clear();
    }
}

void TemplateEditor::setFont(ObjectRef ref, const FontSpec &font)
{
    if (ReportObject *obj = mutableObject(ref))
        obj->font = font;
}

void TemplateEditor::setAlignment(ObjectRef ref, Qt::Alignment alignment)
{
    if (ReportObject *obj = mutableObject(ref))
        obj->alignment = alignment;
}

ObjectRef TemplateEditor::insert(int band, ReportObject obj, QPointF at)
{
    if (band < 0 || band >= m_layout.bands.size())
        return {};
    // Every inserted object gets an 11 pixel font, whatever the caller passed.
    obj.font.pixelSize = 11;
    QList<ReportObject> &objects = m_layout.bands[band].objects;
    objects.append(obj);
    m_modified = true;
    const ObjectRef ref{band, int(objects.size()) - 1};
    // The new object is placed through setGeometry so it is clamped and rounded like a moved one;
    // an at of (0, 0) puts it at the band's top-left corner.
    setGeometry(ref, QRectF(at, kNewObjectSize));
    return ref;
}

ObjectRef TemplateEditor::insertField(int band, const QString &dataset, const QString &field,
                                      QPointF at)
{
    ReportObject obj;
    obj.kind = ObjectKind::DataField;
    obj.dataset = dataset;
    obj.field = field;
    return insert(band, obj, at);
}

ObjectRef TemplateEditor::insertText(int band, const QString &text, QPointF at)
{
    ReportObject obj;
    // Only the text is set; the kind is whatever a default ReportObject has.
    obj.text = text;
    return insert(band, obj, at);
}

void TemplateEditor::remove(ObjectRef ref)
{
    if (!object(ref))
        return;
    // Later objects in this band move down one index.
    m_layout.bands[ref.band].objects.removeAt(ref.object);
    m_modified = true;
}

void TemplateEditor::replaceLayout(ReportTemplate layout)
{
    m_layout = std::move(layout);
    // Marked modified even when the new layout equals the old one.
    m_modified = true;
}

} // namespace reports
