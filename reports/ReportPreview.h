#pragma once

#include "ReportEngine.h"

#include <QDialog>
#include <QPrinter>
#include <QStyle>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QToolBar;

namespace reports {

// applyPageLayout for a printer, which paints from the paper's corner too.
bool applyPrinterLayout(QPrinter &printer, const ReportTemplate &layout);

// Paints one page of a page source, laid out when it is first shown.
class PageView : public QWidget
{
public:
    explicit PageView(const PageSource &pages, QWidget *parent = nullptr);

    void showPage(int index);
    // Lays out the page shown again, from pages that changed.
    void reload();
    int page() const { return m_index; }
    // Pixels per millimetre of paper.
    void setScale(double pixelsPerMm);
    double scale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const PageSource &m_pages;
    int m_index = 0;
    double m_scale = 1;
    std::optional<PreparedReport> m_prepared; // page m_index, once laid out
    QString m_error;                          // why page m_index could not be read
};

// Asks where to export a spreadsheet, proposing name in the user's documents folder; the path
// chosen, ending in ".xlsx", or an empty text when cancelled.
QString askXlsxPath(const QString &name, QWidget *parent);
// Tells how an export to path went: error, or where the file is.
void tellExported(const QString &error, const QString &path, QWidget *parent);

// The modal preview of a report: zoom, page navigation, print, page setup and export to PDF,
// each a captioned button. Only the page shown is laid out and painted, so a report of many
// thousand pages opens at once.
class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    explicit ReportPreview(PreparedReport report, QWidget *parent = nullptr);
    explicit ReportPreview(PageSource pages, QWidget *parent = nullptr);

    int pageCount() const;
    int currentPage() const;
    void goToPage(int page);
    // Adds a captioned button before "Cerrar" that runs action.
    void addCommand(const QString &caption, QStyle::StandardPixmap icon,
                    const std::function<void()> &action);
    // While the report is still being counted: only the pages known can be reached, a busy bar
    // shows, and printing, exporting and the added commands wait.
    void waitForCount();
    // The whole report, once counted.
    void countArrived(PageSource pages);
    // The count failed: the pages known stay, with the reason.
    void countFailed(const QString &reason);
    bool counting() const { return m_counting; }
    // Writes the report to path; an empty text or a Spanish reason.
    QString exportPdf(const QString &path) const;
    // What the pages are of ("Factura A 00004711"), named so to the printer and in file names.
    QString subject() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Fit { None, Width, Page };

    void zoomTo(double factor);
    void fit();
    void updatePageLabel();
    void showProgress(bool on);
    void print();
    void pageSetup();
    void askExportPdf();

    PageSource m_pages;
    QPrinter m_printer;
    QScrollArea *m_scroll = nullptr;
    PageView *m_view = nullptr;
    Fit m_fit = Fit::None;
    QLabel *m_pageLabel = nullptr;
    QToolBar *m_bar = nullptr;
    QAction *m_close = nullptr;
    QList<QAction *> m_wholeReport; // what needs every page
    QAction *m_progress = nullptr;  // the busy bar while counting
    bool m_counting = false;
    QString m_unknownCount = QStringLiteral("…"); // the page count while it is not known
};

// The file name proposed for a PDF of the subject: "Ventas por fecha 14-03-2026.pdf".
QString proposedFileName(const QString &subject);

// Shows the preview maximised until the user closes it.
void showPreview(const PreparedReport &report, QWidget *parent);

} // namespace reports
