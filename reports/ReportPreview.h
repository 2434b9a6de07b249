#pragma once

#include "ReportEngine.h"

#include <QDialog>
#include <QPrinter>
#include <QStyle>

#include <functional>

class QLabel;
class QPrintPreviewWidget;
class QToolBar;

namespace reports {

// The modal preview of a prepared report: zoom, page navigation, print, page setup and export
// to PDF, each a captioned button.
class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    explicit ReportPreview(PreparedReport report, QWidget *parent = nullptr);

    int pageCount() const;
    int currentPage() const;
    void goToPage(int page);
    // Adds a captioned button before "Cerrar" that runs action.
    void addCommand(const QString &caption, QStyle::StandardPixmap icon,
                    const std::function<void()> &action);
    // Writes the report to path; an empty text or a Spanish reason.
    QString exportPdf(const QString &path) const;

private:
    void paintPages(QPrinter *printer);
    void updatePageLabel();
    void print();
    void pageSetup();
    void askExportPdf();

    PreparedReport m_report;
    QPrinter m_printer;
    QPrintPreviewWidget *m_view = nullptr;
    QLabel *m_pageLabel = nullptr;
    QToolBar *m_bar = nullptr;
    QAction *m_close = nullptr;
};

// Shows the preview maximised until the user closes it.
void showPreview(const PreparedReport &report, QWidget *parent);

} // namespace reports
