#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Gives the counter's code box the focus back whenever a dialog or message box of the counter
// (a dialog window whose parent is the counter) closes and nothing else of the program stays in
// front of it: scans typed after a dialog then reach the code box instead of being lost. A dialog
// that came up over another of the counter's windows gives that window the focus back. One
// filter on the application sees them all, whichever part of the program opened them.
class CounterFocus : public QObject
{
    Q_OBJECT

public:
    // backToCode activates the counter and focuses its code box; the filter lives as long as
    // the counter, its parent.
    CounterFocus(QWidget *counter, std::function<void()> backToCode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isCounterDialog(const QWidget *w) const;
    // before: the window in front when the closed dialog came up.
    void restore(const QPointer<QWidget> &before);

    QWidget *m_counter;
    // The window each open dialog of the counter came up over.
    QHash<QWidget *, QPointer<QWidget>> m_before;
    std::function<void()> m_backToCode;
};
