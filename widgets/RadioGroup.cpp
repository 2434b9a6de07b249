/*
 * A group box that lays its radio buttons out in a grid. It tracks the checked one through a
 * button group whose ids are the item indexes.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

RadioGroup::RadioGroup(const QString &title, const QStringList &items, int columns, QWidget *parent)
    : QGroupBox(title, parent)
    , m_buttons(new QButtonGroup(this))
{
    auto *grid = new QGridLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), this);
        // The id is the item index, so checkedId() and button(index) speak in item indexes, with
        // -1 for none.
        m_buttons->addButton(b, i);
        // Fills each row left to right: with 3 columns, item 4 goes to row 1, column 1. columns
        // must be at least 1.
        grid->addWidget(b, i / columns, i % columns);
    }
    // idClicked comes from clicks, not from setChecked(), so setItemIndex() emits nothing.
    connect(m_buttons, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
}

int RadioGroup::itemIndex() const
{
    return m_buttons->checkedId();
}

int RadioGroup::count() const
{
    return int(m_buttons->buttons().size());
}

QAbstractButton *RadioGroup::button(int index) const
{
    return m_buttons->button(index);
}

void RadioGroup::setItemIndex(int index)
{
    if (index == itemIndex())
        return;
    // An index with no button, such as -1, falls through to clearing the choice.
    if (QAbstractButton *b = m_buttons->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last checked button.
    m_buttons->setExclusive(false);
    if (QAbstractButton *checked = m_buttons->checkedButton())
        checked->setChecked(false);
    m_buttons->setExclusive(true);
}
