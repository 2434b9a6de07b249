/*
 * Watches a window for its Hide event and then, one event-loop turn later, raises and activates
 * the first still-visible window from a list. The watcher is the window's child, and the list
 * holds guarded pointers, so windows deleted meanwhile read as null and are skipped.
 */
#include "FocusReturn.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

class FocusReturn : public QObject
{
public:
    FocusReturn(QWidget *window, const QList<QWidget *> &to)
        : QObject(window)
    {
        for (QWidget *w : to)
            m_to.append(w);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // After the event, once the window is hidden whole.
        if (event->type() == QEvent::Hide && watched == parent())
            QTimer::singleShot(0, this, [this] { activate(); });
        // False lets the window handle its Hide as usual.
        return false;
    }

private:
    void activate()
    {
        // List order is priority: only the first visible window is activated.
        for (const QPointer<QWidget> &w : std::as_const(m_to)) {
            if (w && w->isVisible()) {
                w->raise();
                w->activateWindow();
                return;
            }
        }
    }

    QList<QPointer<QWidget>> m_to;
};

} // namespace

void returnFocusOnHide(QWidget *window, const QList<QWidget *> &to)
{
    new FocusReturn(window, to);
}
