#include "CounterFocus.h"

#include <QApplication>
#include <QEvent>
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
    // Once the window is gone: a message box's exec() returns, a closed dialog may open
    // another (a payment's printed preview) first.
    if (event->type() == QEvent::Hide && watched->isWidgetType()
        && isCounterDialog(static_cast<QWidget *>(watched)))
        QTimer::singleShot(0, this, &CounterFocus::restore);
    return QObject::eventFilter(watched, event);
}

void CounterFocus::restore()
{
    if (!m_counter->isVisible() || QApplication::activeModalWidget())
        return;
    // Another of the counter's windows still up keeps the focus where it is (the configuration
    // menu, back in front once the window it opened is closed).
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *w : windows) {
        if (w->isVisible() && isCounterDialog(w))
            return;
    }
    m_backToCode();
}
