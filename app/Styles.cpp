/*
 * Applies one of three looks to the whole application. The first is the platform's style with its
 * standard palette and no style sheet. The other two are the Fusion style with a dark graphite
 * palette and a button style sheet. Both themes are built by graphite() and sheet() and differ
 * only in the accent colour: red for Rubi and blue for Aqua.
 */
#include "Styles.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace {

QPalette graphite(const QColor &accent)
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(58, 60, 64));
    p.setColor(QPalette::WindowText, QColor(235, 235, 235));
    p.setColor(QPalette::Base, QColor(245, 245, 245));
    p.setColor(QPalette::AlternateBase, QColor(225, 225, 228));
    p.setColor(QPalette::Text, QColor(20, 20, 20));
    p.setColor(QPalette::Button, QColor(78, 80, 86));
    p.setColor(QPalette::ButtonText, QColor(240, 240, 240));
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    p.setColor(QPalette::ToolTipText, Qt::black);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(140, 140, 140));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(140, 140, 140));
    return p;
}

QString sheet(const QString &accent)
{
    return QStringLiteral(
               "QPushButton { border: 1px solid %1; border-radius: 5px; padding: 4px 8px;"
               " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6a6c72, stop:1 "
               "#45474c); }"
               "QPushButton:hover { border: 2px solid %1; }"
               "QPushButton:pressed, QPushButton:checked { background: %1; }"
               "QPushButton:disabled { border-color: #666; color: #999; }"
               "QHeaderView::section { background: #45474c; color: #eee; padding: 2px; }")
        .arg(accent);
}

} // namespace

void applyStyle(Options::Estilo estilo)
{
    // Static, so the platform style's name is taken on the first call, before a theme has replaced
    // it with Fusion; every later return to Windows re-creates that same style.
    static const QString platformStyle = qApp->style()->name();
    switch (estilo) {
    case Options::EstiloWindows:
        // The style sheet is cleared so that the theme's button and header rules no longer paint
        // over the platform style.
        qApp->setStyleSheet(QString());
        QApplication::setStyle(QStyleFactory::create(platformStyle));
        QApplication::setPalette(QApplication::style()->standardPalette());
        break;
    case Options::EstiloRubi:
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // The palette accent and the style sheet accent are the same colour, given once as a
        // QColor and once as hex text.
        QApplication::setPalette(graphite(QColor(176, 30, 45)));
        qApp->setStyleSheet(sheet(QStringLiteral("#b01e2d")));
        break;
    case Options::EstiloAqua:
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(graphite(QColor(40, 120, 200)));
        qApp->setStyleSheet(sheet(QStringLiteral("#2878c8")));
        break;
    // Any other value, including no choice (-1), leaves the current style, palette and style sheet
    // untouched.
    default:
        break;
    }
}
