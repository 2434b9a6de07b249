/*
 * Helpers that drive Qt windows from tests as a person would: showing and activating them,
 * clicking, typing, answering message boxes and listing access keys that clash. Message boxes are
 * answered by a zero-time timer callback that requeues itself on each turn of the event loop until
 * a modal QMessageBox is up. The callback is tied to the test case that armed it, known by
 * function name and data tag, and goes quiet once that case ends. Checks use QVERIFY, which fails
 * the test and returns from the helper only; a control that is missing or repeated ends the
 * program through qFatal instead.
 */
#include "WindowDriver.h"

#include "RadioGroup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace windowdriver {

namespace {

// Function name and data tag joined by a slash, e.g. "returnToTicketKey/on, cleared"; a case
// without data gives the name and a bare slash. Timers left over from an earlier case compare
// against this and do nothing.
QString currentCase()
{
    return QString::fromLatin1(QTest::currentTestFunction()) + u'/'
           + QString::fromLatin1(QTest::currentDataTag());
}

// Looks for a box at every turn of the event loop while the case that asked runs; answers it and
// hands its text to seen, which says whether to wait for another.
void answerWhenShown(const QString &testCase, const QString &answer,
                     const std::function<bool(const QString &)> &seen)
{
    // A zero-time timer fires on a later pass of the event loop, including the nested loop a box's
    // exec() runs, so the test can go on to raise the box while this keeps looking.
    QTimer::singleShot(0, [=] {
        // Once the asking case has ended the chain stops, so a box of a later case is neither
        // answered with this answer nor written through this case's pointers.
        if (currentCase() != testCase)
            return;
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // No modal box yet: look again on the next turn.
        if (!box) {
            answerWhenShown(testCase, answer, seen);
            return;
        }
        // The text is taken while the box is still up; seen's result says whether to keep watching
        // after this box.
        const bool more = seen(box->text());
        QAbstractButton *chosen = nullptr;
        // The first button whose caption equals answer exactly, ampersand included (e.g. "&Si"),
        // is the one pressed.
        for (QAbstractButton *b : box->buttons()) {
            if (!chosen && b->text() == answer)
                chosen = b;
        }
        if (chosen)
            chosen->click();
        else
            box->close();
        // answerEveryBox's callback returns true, so watching resumes for the next box;
        // answerNextBox's returns false and stops after one.
        if (more)
            answerWhenShown(testCase, answer, seen);
    });
}

} // namespace

// The window is named by its object name, or by its class when that is empty.
void missingChild(const QObject *window, const QString &name, qsizetype found)
{
    // Fatal rather than a failed check: the caller would go on with a null pointer.
    qFatal("%s has %lld controls named \"%s\" of the type asked for, not one",
           qPrintable(window->objectName().isEmpty()
                          ? QString::fromLatin1(window->metaObject()->className())
                          : window->objectName()),
           static_cast<long long>(found), qPrintable(name));
}

// Only the first box is answered and *shown is overwritten. shown is written from a timer later
// on, so it must live until the box appears or the case ends.
void answerNextBox(const QString &answer, QString *shown)
{
    answerWhenShown(currentCase(), answer, [shown](const QString &text) {
        *shown = text;
        return false;
    });
}

// Texts are appended in the order the boxes appear, and every box of the case is answered.
void answerEveryBox(const QString &answer, QStringList *shown)
{
    answerWhenShown(currentCase(), answer, [shown](const QString &text) {
        *shown << text;
        return true;
    });
}

void showOnScreen(QWidget *w)
{
    w->show();
    // QVERIFY returns from this helper only; the caller keeps running after a failure.
    QVERIFY(QTest::qWaitForWindowExposed(w));
}

void activate(QWidget &w)
{
    w.show();
    w.activateWindow();
    // Waiting for activation, not just exposure, matters because key clicks and shortcuts reach
    // the active window.
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

void choose(RadioGroup *group, int index)
{
    // Precondition: index names an existing button of the group.
    QAbstractButton *item = group->button(index);
    QVERIFY(item->isEnabled());
    item->click();
}

void click(RecordNavigator *n, RecordNavigator::Button b)
{
    QVERIFY(n->button(b)->isEnabled());
    // A real mouse press and release, so the button's own event handling runs as for a person.
    QTest::mouseClick(n->button(b), Qt::LeftButton);
}

QString enabled(RecordNavigator *n)
{
    QString s;
    // One character per button in Button order: with only the first two enabled the string starts
    // "11" and the rest are '0'.
    for (int b = 0; b < RecordNavigator::kButtons; ++b)
        s += n->button(RecordNavigator::Button(b))->isEnabled() ? u'1' : u'0';
    return s;
}

void typeInto(QLineEdit *box, const QString &text)
{
    // Clearing by Backspace rather than clear() makes the emptying a user's edit too, so handlers
    // of edited text see it before the new text is typed.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

void shoot(QWidget *w, const QString &name)
{
    // Without the variable nothing is written, so ordinary runs leave no pictures.
    const QString folder = qEnvironmentVariable("TARVO_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QApplication::processEvents(); // the layout fits the window to its texts first
    w->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

QStringList accessKeyClashes(QWidget *window)
{
    // QMap keeps its keys sorted, so the clashes come out ordered by key text such as "Alt+C".
    QMap<QString, QStringList> captions; // by access key
    const auto note = [&](QWidget *w, const QString &caption) {
        const QKeySequence key = QKeySequence::mnemonic(caption);
        // Only controls of this very window that would show with it count: controls of owned
        // dialogs have another window(), and hidden ones are skipped.
        if (!key.isEmpty() && w->window() == window && w->isVisibleTo(window))
            captions[key.toString()] << u'«' + caption + u'»';
    };
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        note(b, b->text());
    for (QLabel *l : window->findChildren<QLabel *>()) {
        // A label without a buddy gives its key to nothing, so it takes no part in a clash.
        if (l->buddy())
            note(l, l->text());
    }
    for (QGroupBox *g : window->findChildren<QGroupBox *>())
        note(g, g->title());
    for (QTabBar *t : window->findChildren<QTabBar *>()) {
        for (int i = 0; i < t->count(); ++i)
            note(t, t->tabText(i));
    }
    QStringList clashes;
    for (auto it = captions.cbegin(); it != captions.cend(); ++it) {
        // A key with a single caption is fine; two or more make one line with all their captions.
        if (it.value().size() > 1)
            clashes << it.key() + QStringLiteral(": ") + it.value().join(QStringLiteral(", "));
    }
    return clashes;
}

} // namespace windowdriver
