/*
 * Asks a yes-or-no question in a modal box whose "&No" button is the default.
 */
#include "Confirm.h"

#include <QMessageBox>
#include <QPushButton>

bool preguntarSiNo(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QPushButton *yes = box.addButton(QStringLiteral("&Si"), QMessageBox::YesRole);
    box.setDefaultButton(box.addButton(QStringLiteral("&No"), QMessageBox::NoRole));
    box.exec();
    // True only when "&Si" was clicked; any other way of closing the box gives false.
    return box.clickedButton() == yes;
}
