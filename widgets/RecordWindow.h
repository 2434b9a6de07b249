#pragma once

#include "RecordNavigator.h"

#include <QDialog>

#include <memory>
#include <type_traits>

class QComboBox;
class QFormLayout;
class QLayout;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;

// The shape every maintenance window shares: the navigator on top, one labelled box per column,
// "&Salir" at the bottom. Showing the window loads the rows again, so it shows what other
// registers stored meanwhile. Leaving ("&Salir", Escape, the close box) with a row still being
// edited asks whether to save it.
class RecordWindow : public QDialog
{
    Q_OBJECT

public:
    RecordWindow(RecordModel &model, const QString &title, QWidget *parent = nullptr);

protected:
    RecordNavigator *navigator;
    QPushButton *Btn_salir;

    // A box bound to column, under label; maxLength 0 for a read-only box.
    QLineEdit *addText(const QString &label, const QString &column, int maxLength);
    // A drop-down that also accepts typing.
    QComboBox *addChoice(const QString &label, const QString &column, const QStringList &items);
    void addRow(const QString &label, QWidget *field);
    // A row of several widgets; the label names buddy, one of them.
    void addRow(const QString &label, QWidget *buddy, QLayout *row);
    // A grid of the model's rows whose selected row is the model's current row, both ways. A
    // move refused because the edited row could not be saved is told, and the row stays. A paged
    // model loads its rows as the grid scrolls, up or down.
    QTableView *addGrid(const char *name);
    // Where a window puts things above the boxes (below the navigator).
    QVBoxLayout *top() const { return m_top; }
    // The widget holding the labelled boxes, for a window that places them elsewhere (a page).
    QWidget *fields() const { return m_fields; }

    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    bool mayLeave();

    QVBoxLayout *m_top;
    QWidget *m_fields;
    QFormLayout *m_form;
};

// A maintenance window that owns what holds its rows: a RecordModel, or an object that gives one
// through model().
template <class Records>
class OwningRecordWindow : public RecordWindow
{
public:
    Records &records() { return *m_records; }

protected:
    OwningRecordWindow(std::unique_ptr<Records> records, const QString &title, QWidget *parent)
        : RecordWindow(modelOf(*records), title, parent)
        , m_records(std::move(records))
    {
    }

private:
    static RecordModel &modelOf(Records &records)
    {
        if constexpr (std::is_base_of_v<RecordModel, Records>)
            return records;
        else
            return records.model();
    }

    std::unique_ptr<Records> m_records;
};
