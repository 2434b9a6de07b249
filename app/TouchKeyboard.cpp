/*
 * Builds an on-screen numeric keypad from a fixed table of keys. Each press becomes a key-press
 * and key-release pair sent to whichever widget holds the application focus. The buttons never
 * take the focus, so the target stays the control the user was typing into.
 */
#include "TouchKeyboard.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>

TouchKeyboard::TouchKeyboard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TouchKeyBoard1"));
    // One key of the pad: its caption, the Qt key code and the text it sends, its grid cell and
    // span, and whether it is drawn grey with smaller type.
    struct Key
    {
        const char *caption;
        int key;
        const char *text;
        int row, col, rowSpan, colSpan;
        bool grey;
    };
    // Laid out on a 5-by-4 grid like a PC keypad: + and Enter span two rows, and 0 spans two
    // columns.
    static const Key keys[] = {
        {"Num Lock", Qt::Key_NumLock, "", 0, 0, 1, 1, true},
        {"/", Qt::Key_Slash, "/", 0, 1, 1, 1, false},
        {"*", Qt::Key_Asterisk, "*", 0, 2, 1, 1, false},
        {"-", Qt::Key_Minus, "-", 0, 3, 1, 1, false},
        {"7", Qt::Key_7, "7", 1, 0, 1, 1, false},
        {"8", Qt::Key_8, "8", 1, 1, 1, 1, false},
        {"9", Qt::Key_9, "9", 1, 2, 1, 1, false},
        {"+", Qt::Key_Plus, "+", 1, 3, 2, 1, false},
        {"4", Qt::Key_4, "4", 2, 0, 1, 1, false},
        {"5", Qt::Key_5, "5", 2, 1, 1, 1, false},
        {"6", Qt::Key_6, "6", 2, 2, 1, 1, false},
        {"1", Qt::Key_1, "1", 3, 0, 1, 1, false},
        {"2", Qt::Key_2, "2", 3, 1, 1, 1, false},
        {"3", Qt::Key_3, "3", 3, 2, 1, 1, false},
        {"Enter", Qt::Key_Enter, "\r", 3, 3, 2, 1, true},
        {"0", Qt::Key_0, "0", 4, 0, 1, 2, false},
        {".", Qt::Key_Period, ".", 4, 2, 1, 1, false},
    };
    auto *grid = new QGridLayout(this);
    grid->setSpacing(4);
    for (const Key &k : keys) {
        auto *b = new QPushButton(QString::fromLatin1(k.caption));
        // Without focus, a click never moves the focus away from the control the keys are meant
        // for.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        QFont f = b->font();
        f.setPixelSize(k.grey ? 13 : 20);
        f.setBold(true);
        b->setFont(f);
        if (k.grey)
            b->setStyleSheet(QStringLiteral("background: #a0a0a0; color: black;"));
        const int key = k.key;
        const QString text = QString::fromLatin1(k.text);
        connect(b, &QPushButton::clicked, this, [this, key, text] { press(key, text); });
        grid->addWidget(b, k.row, k.col, k.rowSpan, k.colSpan);
    }
}

void TouchKeyboard::press(int key, const QString &text)
{
    // With no focused widget, the press goes nowhere.
    QWidget *target = QApplication::focusWidget();
    if (!target)
        return;
    // Digits and Enter carry the keypad modifier, as a real keypad's do. For example, 5 sends
    // Key_5 with KeypadModifier and text "5", while / and . are sent with no modifier.
    const Qt::KeyboardModifiers mods = key == Qt::Key_Enter
                                               || (key >= Qt::Key_0 && key <= Qt::Key_9)
                                           ? Qt::KeypadModifier
                                           : Qt::NoModifier;
    // sendEvent delivers at once, so the target handles the press before this returns. The release
    // follows, so widgets that watch releases see a whole keystroke.
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &up);
}
