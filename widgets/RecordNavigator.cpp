/*
 * A bar of ten buttons drives a RecordModel, and a data-widget mapper keeps the bound boxes on the
 * model's current row. Each click goes through run(), which first copies the boxes into the model
 * when a row is being edited. The model's signals then show the new row in the boxes (showRow) and
 * set which buttons are enabled (updateButtons). Each box is registered with bind(); after that
 * the user's typing puts the model into edit mode.
 */
#include "RecordNavigator.h"

#include "Messages.h"

#include <QComboBox>
#include <QDataWidgetMapper>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaProperty>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace {

// An empty column empties its box. The standard delegate hands a box the column's null value of
// the column's own type (a NULL amount is a null double), which a text box cannot take: the box
// kept the previous row's text, and saving wrote it into this row.
class EmptyingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The user property is the value the mapper writes, such as a line edit's text.
        const QMetaProperty user = editor->metaObject()->userProperty();
        // A box whose value is a QVariant (a code or a date) takes the null itself.
        if (index.data(Qt::EditRole).isNull() && user.isValid()
            && user.metaType() != QMetaType::fromType<QVariant>()) {
            // A default-constructed value of the property's own type, such as an empty string for
            // a text box.
            user.write(editor, QVariant(user.metaType()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
};

} // namespace

// In the order of the Button enum; setHints() gives each button the entry at its index.
const QStringList RecordNavigator::kStandardHints{
    QStringLiteral("Primer registro"),    QStringLiteral("Registro anterior"),
    QStringLiteral("Registro siguiente"), QStringLiteral("Último registro"),
    QStringLiteral("Insertar registro"),  QStringLiteral("Eliminar registro"),
    QStringLiteral("Modificar registro"), QStringLiteral("Guardar cambios"),
    QStringLiteral("Cancelar cambios"),   QStringLiteral("Refrescar datos"),
};

RecordNavigator::RecordNavigator(RecordModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_mapper(new QDataWidgetMapper(this))
{
    setObjectName(QStringLiteral("DBNavigator1"));
    m_mapper->setModel(&model);
    // The delegate is the mapper's child, so it is deleted with it.
    m_mapper->setItemDelegate(new EmptyingDelegate(m_mapper));
    // The boxes reach the model only when an action needs them, so cancelling is simple.
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);

    // One glyph per button, in the order of the Button enum.
    static const char *const glyphs[kButtons] = {"|◀", "◀", "▶", "▶|", "+",
                                                 "−",  "▲", "✔", "✘",  "↻"};
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int b = 0; b < kButtons; ++b) {
        auto *button = new QToolButton(this);
        button->setText(QString::fromUtf8(glyphs[b]));
        button->setFixedSize(32, 28);
        // No focus, so clicking a button leaves the focus in the box being edited.
        button->setFocusPolicy(Qt::NoFocus);
        QFont f = button->font();
        f.setBold(true);
        button->setFont(f);
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, b] { run(Button(b)); });
        m_buttons[b] = button;
    }
    layout->addStretch();
    setHints(kStandardHints);

    connect(&model, &RecordModel::currentChanged, this, &RecordNavigator::showRow);
    connect(&model, &RecordModel::stateChanged, this, &RecordNavigator::updateButtons);
    connect(&model, &QAbstractItemModel::rowsInserted, this, &RecordNavigator::updateButtons);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &RecordNavigator::updateButtons);
    connect(&model, &QAbstractItemModel::modelReset, this, &RecordNavigator::updateButtons);
    updateButtons();
}

void RecordNavigator::setHints(const QStringList &hints)
{
    for (int b = 0; b < kButtons; ++b)
        m_buttons[b]->setToolTip(hints.value(b));
}

void RecordNavigator::bind(QWidget *box, const QString &column)
{
    m_mapper->addMapping(box, m_model.column(column));
    m_boxes << box;
    // Only what the user types starts editing, not the mapper filling the box.
    const auto startEditing = [this] {
        if (!m_model.editing())
            m_model.edit();
    };
    if (auto *edit = qobject_cast<QLineEdit *>(box)) {
        connect(edit, &QLineEdit::textEdited, this, startEditing);
    } else if (auto *combo = qobject_cast<QComboBox *>(box)) {
        connect(combo, &QComboBox::activated, this, startEditing);
        if (combo->lineEdit())
            connect(combo->lineEdit(), &QLineEdit::textEdited, this, startEditing);
    }
    // Shows the current row again, so the new box is filled and the buttons are up to date.
    showRow(m_model.current());
}

void RecordNavigator::showRow(int row)
{
    // With no current row (-1) the mapper has nothing to show, so the boxes are emptied one by
    // one.
    if (row >= 0) {
        m_mapper->setCurrentIndex(row);
    } else {
        for (QWidget *box : std::as_const(m_boxes)) {
            if (auto *edit = qobject_cast<QLineEdit *>(box))
                edit->clear();
            else if (auto *combo = qobject_cast<QComboBox *>(box))
                combo->setCurrentText(QString());
        }
    }
    updateButtons();
}

void RecordNavigator::updateButtons()
{
    const int row = m_model.current();
    const int rows = m_model.rowCount();
    const bool editing = m_model.editing();
    // Rows not loaded yet may lie before or after those loaded.
    const bool before = row > 0 || (row == 0 && m_model.canFetchBefore());
    const bool after = row >= 0 && (row < rows - 1 || m_model.canFetchMore());
    m_buttons[First]->setEnabled(before);
    m_buttons[Previous]->setEnabled(before);
    m_buttons[Next]->setEnabled(after);
    m_buttons[Last]->setEnabled(after);
    m_buttons[Insert]->setEnabled(!editing && m_model.canInsert());
    // Delete and Edit need a current row. Insert, Delete, Edit and Refresh are off while a row is
    // edited, and Save and Cancel are on only then.
    m_buttons[Delete]->setEnabled(!editing && row >= 0);
    m_buttons[Edit]->setEnabled(!editing && row >= 0);
    m_buttons[Save]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
    m_buttons[Refresh]->setEnabled(!editing);
}

void RecordNavigator::run(Button b)
{
    // Handled before the submit below, so the typed text is thrown away instead of being written
    // into the model.
    if (b == Cancel) {
        m_model.cancel();
        return;
    }
    if (m_model.editing())
        m_mapper->submit();
    bool done = true;
    switch (b) {
    case First:
        done = m_model.first();
        break;
    case Previous:
        done = m_model.previous();
        break;
    case Next:
        done = m_model.next();
        break;
    case Last:
        done = m_model.last();
        break;
    case Insert:
        done = m_model.insert();
        break;
    case Edit:
        done = m_model.edit();
        break;
    case Save:
        done = m_model.save();
        break;
    case Refresh:
        done = m_model.refresh();
        break;
    case Delete:
        // Answering "&No" returns without touching the model or the buttons.
        if (!preguntarSiNo(window(), appTitle(), QStringLiteral("¿Eliminar el registro?")))
            return;
        done = m_model.remove();
        break;
    case Cancel:
        break;
    }
    // A failure without message text shows no box.
    if (!done && !m_model.lastError().isEmpty())
        QMessageBox::warning(window(), appTitle(), m_model.lastError());
    // Runs after every action that got past the confirmation, whatever the model signalled.
    updateButtons();
}
