#pragma once

#include <QLineEdit>

// Shows and keeps what is typed into the box in upper case, the cursor where it was. Names,
// descriptions and customer texts are stored in upper case.
void upperCaseAsTyped(QLineEdit *edit);

// A code box: Enter, Return and Tab run `entered` instead of moving on, so a scanner that ends
// its code with either key gets it read where it was typed.
class CodeEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CodeEdit(QWidget *parent = nullptr);

signals:
    void entered();

protected:
    bool event(QEvent *e) override;
};
