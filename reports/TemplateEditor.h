#pragma once

#include "ReportTemplate.h"

#include <QPointF>
#include <QRectF>
#include <QString>

// The editing behind the ticket designer, without a window: objects are chosen by band and
// index, kept inside their band and at least kMinSize across.
namespace reports {

struct ObjectRef
{
    int band = -1;
    int object = -1;

    bool isValid() const { return band >= 0 && object >= 0; }
    bool operator==(const ObjectRef &) const = default;
};

class TemplateEditor
{
public:
    static constexpr double kMinSize = 1.0; // millimetres

    explicit TemplateEditor(ReportTemplate layout);

    const ReportTemplate &layout() const { return m_layout; }
    bool isModified() const { return m_modified; }
    void setUnmodified() { m_modified = false; }

    // Null when ref names no object.
    const ReportObject *object(ObjectRef ref) const;
    // The band data-less objects go to by default: the detail band, else the last band.
    int defaultBand() const;

    // Moves and resizes, kept inside the band's strip; returns the rectangle it got.
    QRectF setGeometry(ObjectRef ref, const QRectF &rect);
    // "[DATASET.FIELD]" alone makes (or keeps) a data field, anything else a text.
    void setText(ObjectRef ref, const QString &text);
    void setFont(ObjectRef ref, const FontSpec &font);
    void setAlignment(ObjectRef ref, Qt::Alignment alignment);
    ObjectRef insertField(int band, const QString &dataset, const QString &field, QPointF at);
    ObjectRef insertText(int band, const QString &text, QPointF at);
    void remove(ObjectRef ref);
    // Starts again from another design (the built-in one).
    void replaceLayout(ReportTemplate layout);

private:
    ReportObject *mutableObject(ObjectRef ref);
    ObjectRef insert(int band, ReportObject obj, QPointF at);

    ReportTemplate m_layout;
    bool m_modified = false;
};

} // namespace reports
