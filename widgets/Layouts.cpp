#include "Layouts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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
    // A screen reader is on the text box inside an editable combo box, which no label names.
    if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit())
        combo->lineEdit()->setAccessibleName(QString(caption).remove(u'&'));
    return label;
}

void addLabelled(QBoxLayout *row, const QString &caption, QWidget *box, int stretch)
{
    row->addWidget(buddyLabel(caption, box));
    row->addWidget(box, stretch);
}
