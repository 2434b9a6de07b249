#pragma once

#include "TemplateEditor.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGraphicsScene;
class QGraphicsView;
class QLineEdit;
class QSpinBox;
class QTreeWidget;

namespace reports {

class ObjectItem;

// The visual editor of the ticket design: bands as strips, objects chosen, moved and resized
// with the mouse, their text, font, alignment and position edited beside them, and the fields of
// the document, the shop and the customer offered to insert. The editing itself is
// TemplateEditor's.
class TicketDesigner : public QDialog
{
    Q_OBJECT

public:
    static constexpr double kPixelsPerMm = 4.0;

    explicit TicketDesigner(ReportTemplate layout, QWidget *parent = nullptr);

    const TemplateEditor &editor() const { return m_editor; }
    QGraphicsView *view() const { return m_view; }
    ObjectRef selection() const { return m_selection; }
    void select(ObjectRef ref);
    // Where an object is drawn, in the view's viewport coordinates.
    QRect viewportRect(ObjectRef ref) const;

    // Saves for this and later runs; a failure is shown to the user. True when saved.
    bool save();
    // Puts the built-in design in the editor (saved only by save()).
    void restoreBuiltIn();
    // Inserts the field chosen in the list into the selected object's band, or the detail band.
    void insertChosenField();

    // Called by an object when the mouse let go of it, with the rectangle in millimetres.
    void objectDragged(ObjectRef ref, const QRectF &rect);

protected:
    void reject() override;

private:
    void buildFieldList();
    QWidget *buildProperties();
    void rebuildScene();
    QPointF bandOrigin(int band) const;
    void syncItem(ObjectRef ref);
    void onSceneSelection();
    void showProperties();
    void applyProperties();
    void insertText();
    void removeSelected();

    TemplateEditor m_editor;
    ObjectRef m_selection;
    bool m_loading = false;
    QList<double> m_bandTops; // scene y of each band's strip
    QList<QList<ObjectItem *>> m_items;

    QGraphicsScene *m_scene = nullptr;
    QGraphicsView *m_view = nullptr;
    QTreeWidget *m_fields = nullptr;
    QLineEdit *m_text = nullptr;
    QFontComboBox *m_family = nullptr;
    QSpinBox *m_size = nullptr;
    QCheckBox *m_bold = nullptr;
    QCheckBox *m_italic = nullptr;
    QCheckBox *m_underline = nullptr;
    QComboBox *m_align = nullptr;
    QDoubleSpinBox *m_x = nullptr;
    QDoubleSpinBox *m_y = nullptr;
    QDoubleSpinBox *m_w = nullptr;
    QDoubleSpinBox *m_h = nullptr;
    QWidget *m_properties = nullptr;
};

// Opens the designer on the current ticket design, modal, until the user closes it.
void showTicketDesigner(QWidget *parent);

} // namespace reports
