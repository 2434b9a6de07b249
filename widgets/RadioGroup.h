#pragma once

#include <QGroupBox>

class QAbstractButton;
class QButtonGroup;

// A framed group of radio buttons laid out in columns, chosen by item index (-1: none).
// itemClicked is emitted only for the user's clicks, never for setItemIndex().
class RadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    RadioGroup(const QString &title, const QStringList &items, int columns,
               QWidget *parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);
    int count() const;
    QAbstractButton *button(int index) const;

signals:
    void itemClicked(int index);

private:
    QButtonGroup *m_buttons;
};
