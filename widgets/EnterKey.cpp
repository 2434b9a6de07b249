/*
 * Attaches an event filter to a widget that swallows Return and Enter presses and runs a stored
 * action instead. The filter is the widget's child, so it is deleted with the widget.
 */
#include "EnterKey.h"

#include <QKeyEvent>
#include <QWidget>

namespace {

class EnterFilter : public QObject
{
public:
    EnterFilter(QWidget *widget, std::function<void()> action)
        : QObject(widget)
        , m_action(std::move(action))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_action();
                // Returning true consumes the key, so neither the widget nor its dialog sees it.
                return true;
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> m_action;
};

} // namespace

void onEnter(QWidget *widget, std::function<void()> action)
{
    new EnterFilter(widget, std::move(action));
}
