/*
 * Small builders for dialog layouts: button rows, named buttons, buddy labels, scrolling text and
 * screen-reader names for editable combo boxes.
 */
#include "Layouts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    // The stretch before the buttons pushes them to the right edge.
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
    // No parent here; adding the label to a layout reparents it.
    auto *label = new QLabel(caption);
    label->setBuddy(box);
    if (auto *combo = qobject_cast<QComboBox *>(box))
        nameTextBox(combo, caption);
    return label;
}

QScrollArea *scrollingText(QLabel *label, int lines, QWidget *parent)
{
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *box = new QScrollArea(parent);
    box->setWidget(label);
    // Resizable, so the label takes the viewport's width and wraps to it instead of scrolling
    // sideways.
    box->setWidgetResizable(true);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lines times line spacing: 3 lines at 16 pixels each give 48 pixels.
    box->setFixedHeight(lines * label->fontMetrics().lineSpacing());
    return box;
}

void nameTextBox(QComboBox *box, const QString &caption)
{
    if (box->lineEdit())
        box->lineEdit()->setAccessibleName(QString(caption).remove(u'&'));
}

void addLabelled(QBoxLayout *row, const QString &caption, QWidget *box, int stretch)
{
    row->addWidget(buddyLabel(caption, box));
    row->addWidget(box, stretch);
}
