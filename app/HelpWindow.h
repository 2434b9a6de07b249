#pragma once

#include <QWidget>

class QTextBrowser;

// The Spanish manual, shown page by page by help context number (40 the main window,
// 1011 the login dialog; 0 the table of contents).
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *parent = nullptr);
    void showTopic(int context);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTextBrowser *m_browser;
};
