#pragma once

#include <QDialog>

class QPushButton;

// "Acerca de": the program's picture, name and version.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPushButton *OKButton;
};
