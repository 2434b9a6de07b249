#include "Layouts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QWidget *b : buttons)
        row->addWidget(b);
    return row;
}

QPushButton *namedButton(const QString &caption, QAnyStringView name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QLabel *buddyLabel(const QString &caption, QWidget *box)
{
    auto *label = new QLabel(caption);
    label->setBuddy(box);
    return label;
}

void addLabelled(QBoxLayout *row, const QString &caption, QWidget *box, int stretch)
{
    row->addWidget(buddyLabel(caption, box));
    row->addWidget(box, stretch);
}
