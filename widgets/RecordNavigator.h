#pragma once

#include "RecordModel.h"

#include <QWidget>

#include <array>

class QDataWidgetMapper;
class QToolButton;

// The record navigator of the maintenance windows: ten buttons over a RecordModel (first,
// previous, next, last, insert, delete with confirmation, edit, save, cancel, refresh) and the
// boxes bound to the model's columns. Typing into a bound box starts editing the row; a refused
// action is told in a message box and the row stays as it was (still in edit mode for a save).
class RecordNavigator : public QWidget
{
    Q_OBJECT

public:
    enum Button { First, Previous, Next, Last, Insert, Delete, Edit, Save, Cancel, Refresh };
    static constexpr int kButtons = 10;
    static const QStringList kStandardHints;

    explicit RecordNavigator(RecordModel &model, QWidget *parent = nullptr);

    // The ten tooltips, in the order of the buttons.
    void setHints(const QStringList &hints);
    QToolButton *button(Button b) const { return m_buttons.at(b); }
    // Binds a QLineEdit or a QComboBox to a column of the model.
    void bind(QWidget *box, const QString &column);
    RecordModel &model() const { return m_model; }

private:
    void run(Button b);
    void showRow(int row);
    void updateButtons();

    RecordModel &m_model;
    QDataWidgetMapper *m_mapper;
    QList<QWidget *> m_boxes;
    std::array<QToolButton *, kButtons> m_buttons{};
};
