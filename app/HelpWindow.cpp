#include "HelpWindow.h"

#include <QFile>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_browser(new QTextBrowser)
{
    setWindowTitle(QStringLiteral("Ayuda de Tarvo"));
    resize(640, 520);
    m_browser->setSearchPaths({QStringLiteral(":/help")});
    m_browser->setOpenExternalLinks(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
}

void HelpWindow::keyPressEvent(QKeyEvent *event)
{
    // Read and put away with one key, as every dialog of the program; the page passes the keys
    // it does not use on to its window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpWindow::showTopic(int context)
{
    QString page = QStringLiteral("%1.html").arg(context);
    if (context == 0 || !QFile::exists(QStringLiteral(":/help/") + page))
        page = QStringLiteral("index.html");
    m_browser->setSource(QUrl(page));
    show();
    raise();
    activateWindow();
}
