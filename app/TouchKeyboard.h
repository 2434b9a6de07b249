#pragma once

#include <QWidget>

// A numeric keypad of 17 keys that types into whichever control has the focus, without ever
// taking the focus itself. "Enter" acts exactly like the Enter key.
class TouchKeyboard : public QWidget
{
    Q_OBJECT

public:
    explicit TouchKeyboard(QWidget *parent = nullptr);

private:
    void press(int key, const QString &text);
};
