/*
 * Paints the splash window itself: a gradient, the optional picture from the data folder, and the
 * name and version text, with the window centred on the primary screen. hold() shows the window
 * and blocks its caller for a fixed time inside a local event loop. During that time the window
 * keeps painting and other events still run.
 */
#include "TForm1.h"

#include "AppPaths.h"

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QScreen>
#include <QTimer>

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setFixedSize(310, 260);
    // A missing or unreadable picture leaves the splash without it, with no message.
    m_picture.load(AppPaths::filePath(QStringLiteral("logo.bmp")));
    // The window's centre is moved onto the screen's centre. With no primary screen, it stays
    // where the window system places it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TForm1::hold(int milliseconds)
{
    show();
    raise();
    // A loop of its own, so quitting the program also ends the hold.
    QEventLoop loop;
    // The timer's context is the loop, so it cannot fire after the loop is gone. A time of 0 quits
    // on the loop's first pass.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void TForm1::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(250, 250, 250));
    g.setColorAt(1, QColor(200, 215, 230));
    p.fillRect(rect(), g);
    if (!m_picture.isNull())
        p.drawPixmap(QRect(20, 70, 270, 170),
                     m_picture.scaled(270, 170, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QFont name(QStringLiteral("Tahoma"));
    name.setPixelSize(24);
    name.setBold(true);
    name.setItalic(true);
    p.setFont(name);
    p.setPen(QColor(0, 128, 0));
    p.drawText(30, 40, QStringLiteral("Tarvo"));
    QFont version(QStringLiteral("Tahoma"));
    version.setPixelSize(19);
    p.setFont(version);
    p.setPen(Qt::black);
    p.drawText(80, 65, QStringLiteral("1.0"));
    p.setPen(QColor(120, 120, 120));
    // The rectangle is shrunk by one pixel so the frame falls on the widget's last row and column
    // rather than outside them.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
