/*
 * Builds the question boxes. A helper struct holds a message box with "&Si" and "&No" added in
 * that order. Each function then picks the default and escape buttons and maps the clicked button
 * to its result.
 */
#include "Messages.h"

#include <QMessageBox>
#include <QPushButton>

QString appTitle()
{
    return QStringLiteral("Velmira Tarvo");
}

namespace {

// A question with the buttons "&Si" and "&No", in that order.
struct SiNoBox
{
    SiNoBox(QWidget *parent, const QString &title, const QString &text)
        : box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent)
        , yes(box.addButton(QStringLiteral("&Si"), QMessageBox::YesRole))
        , no(box.addButton(QStringLiteral("&No"), QMessageBox::NoRole))
    {
    }

    QMessageBox box;
    QPushButton *yes;
    QPushButton *no;
};

} // namespace

bool preguntarSiNo(QWidget *parent, const QString &title, const QString &text,
                   PorDefecto porDefecto)
{
    SiNoBox ask(parent, title, text);
    // Default and escape are the same button, so Enter, Escape and the close box all give the same
    // answer.
    QPushButton *byDefault = porDefecto == PorDefecto::Si ? ask.yes : ask.no;
    ask.box.setDefaultButton(byDefault);
    ask.box.setEscapeButton(byDefault);
    ask.box.exec();
    return ask.box.clickedButton() == ask.yes;
}

Respuesta preguntarSiNoCancelar(QWidget *parent, const QString &title, const QString &text)
{
    SiNoBox ask(parent, title, text);
    QPushButton *cancel = ask.box.addButton(QStringLiteral("&Cancelar"), QMessageBox::RejectRole);
    // Escape or a closed box reports the escape button as clicked, so both map to Cancelar.
    ask.box.setEscapeButton(cancel);
    ask.box.exec();
    if (ask.box.clickedButton() == ask.yes)
        return Respuesta::Si;
    // Anything other than "&Si" or "&No" counts as Cancelar.
    return ask.box.clickedButton() == ask.no ? Respuesta::No : Respuesta::Cancelar;
}
