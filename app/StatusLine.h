#pragma once

#include <QObject>

class QLabel;
class QStatusBar;

// The counter's status bar: a clock and the status field "labelEstado", whose text blinks. While
// a warning is set (the open sale is not a ticket), the field shows it white on a strong red, so
// that an invoice or a credit note is never rung up by mistake; the warning stays in sight while
// the bar shows a passing message (invoicing, the connection), which hides the clock.
class StatusLine : public QObject
{
    Q_OBJECT

public:
    // Adds the clock and the field to bar, which owns them.
    explicit StatusLine(QStatusBar *bar);

    QLabel *estado() const { return m_estado; }
    void setEstado(const QString &text, bool aviso);
    bool aviso() const { return m_aviso; }

private:
    void paint();

    QStatusBar *m_bar;
    QLabel *m_estado;
    bool m_blinkOn = false;
    bool m_aviso = false;
};
