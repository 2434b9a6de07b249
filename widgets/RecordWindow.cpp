/*
 * Builds the shared maintenance dialog: a navigator over the model, a form of boxes bound through
 * it, optional grids tied to the model's current row, and an exit button. The add helpers create a
 * box, label it in the form and bind it to a column in one step. Every way of leaving goes through
 * reject(), which asks about unsaved edits first.
 */
#include "RecordWindow.h"

#include "Layouts.h"
#include "Messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

RecordWindow::RecordWindow(RecordModel &model, const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    navigator = new RecordNavigator(model, this);
    Btn_salir = namedButton(QStringLiteral("&Salir"), "Btn_salir", this);
    // Not auto-default, so Enter in a box does not press "&Salir".
    Btn_salir->setAutoDefault(false);
    // reject() is virtual, so this reaches the override that checks for unsaved edits.
    connect(Btn_salir, &QPushButton::clicked, this, &RecordWindow::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(navigator);
    m_top = new QVBoxLayout;
    layout->addLayout(m_top);
    m_fields = new QWidget(this);
    m_form = new QFormLayout(m_fields);
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setLabelAlignment(Qt::AlignRight);
    layout->addWidget(m_fields);
    layout->addStretch();
    layout->addLayout(buttonRow({Btn_salir}));
}

void RecordWindow::addRow(const QString &label, QWidget *field)
{
    m_form->addRow(buddyLabel(label, field), field);
}

void RecordWindow::addRow(const QString &label, QWidget *buddy, QLayout *row)
{
    m_form->addRow(buddyLabel(label, buddy), row);
}

QLineEdit *RecordWindow::addText(const QString &label, const QString &column, int maxLength)
{
    auto *box = new QLineEdit(this);
    box->setObjectName(QStringLiteral("E") + column);
    if (maxLength > 0) {
        box->setMaxLength(maxLength);
        // At most 40 average characters wide: maxLength 10 gives 10 characters, 60 gives 40.
        box->setMinimumWidth(qMin(maxLength, 40) * box->fontMetrics().averageCharWidth());
    } else {
        // A maxLength of 0 or less gives a read-only box at most 90 pixels wide.
        box->setReadOnly(true);
        box->setMaximumWidth(90);
    }
    addRow(label, box);
    navigator->bind(box, column);
    return box;
}

QComboBox *RecordWindow::addChoice(const QString &label, const QString &column,
                                   const QStringList &items)
{
    auto *box = new QComboBox(this);
    box->setObjectName(QStringLiteral("C") + column);
    box->setEditable(true);
    // NoInsert keeps typed text out of the item list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    addRow(label, box);
    navigator->bind(box, column);
    return box;
}

QTableView *RecordWindow::addGrid(const char *name)
{
    RecordModel &model = navigator->model();
    auto *grid = new QTableView(this);
    grid->setObjectName(QLatin1String(name));
    grid->setModel(&model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->setWordWrap(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, grid](const QModelIndex &index) {
                RecordModel &model = navigator->model();
                if (!index.isValid() || model.setCurrent(index.row()))
                    return;
                QMessageBox::warning(this, appTitle(), model.lastError());
                // Selects the model's row again, so the grid shows the row that stayed current.
                grid->selectRow(model.current());
            });
    connect(&model, &RecordModel::currentChanged, grid, [grid](int row) {
        // A row the grid already has is not selected again, which stops the two connections from
        // feeding each other.
        if (row >= 0 && grid->currentIndex().row() != row)
            grid->selectRow(row);
    });
    // The view asks for the rows below as it scrolls down (fetchMore); the rows above the first
    // loaded one are loaded when it reaches the top, keeping the rows it shows in place.
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, grid, [grid, &model](int value) {
        if (value != grid->verticalScrollBar()->minimum() || !model.canFetchBefore())
            return;
        const int topRow = grid->rowAt(0);
        if (const int added = model.fetchBefore(); added > 0 && topRow >= 0) {
            // The scroll bar's range must take the new rows in before it can reach them.
            grid->doItemsLayout();
            // Keeps the same row on top: if row 0 was at the top and 50 rows were added before it,
            // the grid scrolls to row 50.
            grid->scrollTo(model.index(topRow + added, 0), QAbstractItemView::PositionAtTop);
        }
    });
    return grid;
}

void RecordWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    RecordModel &model = navigator->model();
    // Skipped while a row is being edited, so the edits are kept.
    if (!model.editing() && !model.refresh())
        QMessageBox::warning(this, appTitle(), model.lastError());
}

bool RecordWindow::mayLeave()
{
    RecordModel &model = navigator->model();
    if (!model.editing())
        return true;
    // Any answer other than "&Si" cancels the edits and leaves.
    if (!preguntarSiNo(this, appTitle(), QStringLiteral("¿Guardar los cambios del registro?"))) {
        model.cancel();
        return true;
    }
    // Saves through the navigator's button, so the boxes are submitted and a failure is told in
    // the same way.
    navigator->button(RecordNavigator::Save)->click();
    // Leaves only if the save ended edit mode; a refused save keeps the window open on that row.
    return !model.editing();
}

void RecordWindow::reject()
{
    if (mayLeave())
        QDialog::reject();
}
