#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QVariant>

// Boxes a record navigator binds to a column through their `value` (the mapper reads and writes
// a widget's user property).

// A choice among codes: each item's data is the code stored; the first item, blank, stores NULL.
class CodeChoice : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue USER true)

public:
    explicit CodeChoice(QWidget *parent = nullptr);

    void addCode(const QString &text, const QVariant &code);
    QVariant value() const;
    void setValue(const QVariant &code);
};

// A date typed as the shop writes it ("13/12/2026"): the date, NULL for an empty box, or the text
// as typed when it is no date (the save refuses it then).
class DateBox : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue USER true)

public:
    explicit DateBox(QWidget *parent = nullptr);

    QVariant value() const;
    void setValue(const QVariant &date);
};
