#include "Layouts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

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

QScrollArea *scrollingText(QLabel *label, int lines, QWidget *parent)
{
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *box = new QScrollArea(parent);
    box->setWidget(label);
    box->setWidgetResizable(true);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setFixedHeight(lines * label->fontMetrics().lineSpacing());
    return box;
}

void addLabelled(QBoxLayout *row, const QString &caption, QWidget *box, int stretch)
{
    row->addWidget(buddyLabel(caption, box));
    row->addWidget(box, stretch);
}
