/*
 * Builds the status bar's clock and status field and keeps them alive with two timers: one
 * rewrites the clock every second, the other flips m_blinkOn every 600 ms and repaints. setEstado
 * only sets the text and the warning state, and paint() chooses the colours from both.
 */
#include "StatusLine.h"

#include <QLabel>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

StatusLine::StatusLine(QStatusBar *bar)
    : QObject(bar)
    , m_bar(bar)
{
    auto *clock = new QLabel;
    clock->setObjectName(QStringLiteral("RzClockStatus1"));
    m_estado = new QLabel(QStringLiteral("Estado:"));
    m_estado->setObjectName(QStringLiteral("labelEstado"));
    bar->addWidget(clock);
    bar->addWidget(m_estado, 1);
    const auto tick = [clock] {
        clock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    };
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, tick);
    timer->start(1000);
    // Fills the clock at once rather than leaving it blank until the first timeout.
    tick();
    auto *blink = new QTimer(this);
    connect(blink, &QTimer::timeout, this, [this] {
        m_blinkOn = !m_blinkOn;
        paint();
    });
    blink->start(600);
}

void StatusLine::setEstado(const QString &text, bool aviso)
{
    m_estado->setText(text);
    // The label moves only when the warning state changes; a new text alone keeps its place.
    if (aviso != m_aviso) {
        // A permanent widget is never hidden by a message; the ordinary status leaves the
        // messages the whole width.
        m_bar->removeWidget(m_estado);
        if (aviso)
            m_bar->addPermanentWidget(m_estado);
        else
            m_bar->addWidget(m_estado, 1);
        // The label is shown again after being re-added, because QStatusBar::removeWidget hides
        // it.
        m_estado->show();
    }
    m_aviso = aviso;
    paint();
}

void StatusLine::paint()
{
    // The warning blinks its letters between white and yellow, never its red ground.
    if (m_aviso)
        m_estado->setStyleSheet(
            QStringLiteral("color: %1; background: rgb(204, 0, 0); font-weight: bold; "
                           "padding: 0 6px;")
                .arg(m_blinkOn ? QStringLiteral("yellow") : QStringLiteral("white")));
    else
        m_estado->setStyleSheet(m_blinkOn ? QStringLiteral("color: rgb(0, 0, 160);") : QString());
}
