/*
 * Upper-cases a line edit's text as it is typed, and turns Enter, Return and Tab in a code box
 * into one signal.
 */
#include "LineEdits.h"

#include <QKeyEvent>

void upperCaseAsTyped(QLineEdit *edit)
{
    // textEdited fires only for the user's edits, so the setText below does not call this slot
    // again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const int pos = edit->cursorPosition();
        edit->setText(text.toUpper());
        // setText moves the cursor to the end; restoring pos keeps typing in the middle in place.
        edit->setCursorPosition(pos);
    });
}

CodeEdit::CodeEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

bool CodeEdit::event(QEvent *e)
{
    // Handled in event(), because QWidget::event() uses Tab to move the focus before
    // keyPressEvent() would see it.
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            emit entered();
            return true;
        }
    }
    return QLineEdit::event(e);
}
