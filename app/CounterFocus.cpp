#include "CounterFocus.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

CounterFocus::CounterFocus(QWidget *counter, std::function<void()> backToCode)
    : QObject(counter)
    , m_counter(counter)
    , m_backToCode(std::move(backToCode))
{
    qApp->installEventFilter(this);
}

bool CounterFocus::isCounterDialog(const QWidget *w) const
{
    return w->isWindow() && (w->windowType() == Qt::Dialog || w->windowType() == Qt::Sheet)
           && w->parentWidget() && w->parentWidget()->window() == m_counter;
}

bool CounterFocus::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() != QEvent::Show && event->type() != QEvent::Hide)
        || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto *w = static_cast<QWidget *>(watched);
    if (!isCounterDialog(w))
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Show) {
        // Still the one in front, until the dialog takes its place.
        QWidget *before = QApplication::activeWindow();
        if (before && before != w)
            m_before.insert(w, before);
        return QObject::eventFilter(watched, event);
    }
    // Once the window is gone: a message box's exec() returns, a closed dialog may open
    // another (a payment's printed preview) first.
    QTimer::singleShot(0, this, [this, before = m_before.take(w)] { restore(before); });
    return QObject::eventFilter(watched, event);
}

void CounterFocus::restore(const QPointer<QWidget> &before)
{
    if (!m_counter->isVisible() || QApplication::activeModalWidget())
        return;
    // A dialog that came up by itself over another of the counter's windows (the print dialog
    // of a document authorised later, over the configuration menu) gives that window its keys
    // back: the system hands them to the counter, its parent, where they would do nothing.
    if (before && before != m_counter && before->isVisible()) {
        before->raise();
        before->activateWindow();
        return;
    }
    // Another of the counter's windows still up keeps the focus where it is (the configuration
    // menu, back in front once the window it opened is closed).
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *w : windows) {
        if (w->isVisible() && isCounterDialog(w))
            return;
    }
    m_backToCode();
}
