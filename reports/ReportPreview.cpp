/*
 * Shows a report in a modal dialog one page at a time and offers printing, page setup and PDF
 * export from its toolbar. PageView keeps a reference to the dialog's m_pages and lays out only
 * the page it shows, on its first paint, keeping that page or the error text until the page
 * changes. Zoom either sets a fixed scale or picks a fit mode that is recomputed on every resize.
 * While the page count is pending, waitForCount disables the actions in m_wholeReport;
 * countArrived replaces the pages, enables them again and reloads the view. The free helpers ask
 * for export paths and report how an export went.
 */
#include "ReportPreview.h"

#include "DbError.h"
#include "Messages.h"
#include "Templates.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace reports {

namespace {

// Each zoom step multiplies or divides the scale by this, so 4 px/mm zooms in to 5 and back out to
// 4.
constexpr double kZoomStep = 1.25;

// Pixels per millimetre on this screen at the paper's real size.
double realScale(const QWidget *w)
{
    // At 96 logical dpi this gives 96 / 25.4, about 3.78 pixels per millimetre.
    return w->logicalDpiX() / 25.4;
}

} // namespace

QString askXlsxPath(const QString &name, QWidget *parent)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(folder); // a fresh account may have none yet; the dialog should open there
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Exportar a Excel"),
                                                QDir(folder).filePath(name),
                                                QStringLiteral("Planillas de Excel (*.xlsx)"));
    // A cancelled dialog's empty path stays empty; "Libro.XLSX" keeps its suffix because the check
    // ignores case.
    if (!path.isEmpty() && !path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    return path;
}

void tellExported(const QString &error, const QString &path, QWidget *parent)
{
    if (!error.isEmpty())
        QMessageBox::warning(parent, appTitle(), error);
    else
        QMessageBox::information(
            parent, appTitle(),
            QStringLiteral("El informe se guardó en «%1».").arg(QDir::toNativeSeparators(path)));
}

bool applyPrinterLayout(QPrinter &printer, const ReportTemplate &layout)
{
    // Full-page mode puts the printer's origin at the paper's corner, so the template's own
    // margins are not added to the printer's.
    printer.setFullPage(true);
    return applyPageLayout(printer, layout);
}

PageView::PageView(const PageSource &pages, QWidget *parent)
    : QWidget(parent)
    , m_pages(pages)
{
    // paintEvent fills its whole rect white first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PageView::showPage(int index)
{
    // A page that failed has no prepared result, so asking for the same index again clears the
    // error and retries the layout.
    if (index == m_index && m_prepared)
        return;
    m_index = index;
    m_prepared.reset();
    m_error.clear();
    update();
}

void PageView::reload()
{
    m_prepared.reset();
    m_error.clear();
    update();
}

void PageView::setScale(double pixelsPerMm)
{
    m_scale = pixelsPerMm;
    // The widget is the page at this scale: A4 portrait, 210 by 297 mm at 3.78 px/mm, becomes
    // about 794 by 1123 pixels.
    setFixedSize((m_pages.paper.pageSize() * m_scale).toSize());
    update();
}

void PageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // An index outside the known pages, as when the count is 0, leaves a blank white page.
    if (m_index < 0 || m_index >= m_pages.count)
        return;
    // The layout runs only on the first paint after showPage or reload, and a kept error stops it
    // from being retried on every repaint.
    if (!m_prepared && m_error.isEmpty()) {
        try {
            m_prepared = m_pages.page(m_index);
        } catch (const DbError &e) {
            m_error = QStringLiteral("No se pudo leer esta página.\n%1").arg(e.fullText());
        }
    }
    // The page is drawn into the whole widget rect, so it follows the current scale.
    if (m_prepared)
        renderPage(painter, *m_prepared, 0, rect());
    else
        painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::TextWordWrap, m_error);
}

ReportPreview::ReportPreview(PreparedReport report, QWidget *parent)
    : ReportPreview(pagesOf(std::move(report)), parent)
{
}

ReportPreview::ReportPreview(PageSource pages, QWidget *parent)
    : QDialog(parent)
    , m_pages(std::move(pages))
    , m_printer(QPrinter::HighResolution)
{
    setWindowTitle(QStringLiteral("Vista previa: %1").arg(titleOf(m_pages)));
    setModal(true);
    // The printer starts with the template's paper and margins; the return value is not checked.
    applyPrinterLayout(m_printer, m_pages.paper);
    m_printer.setDocName(subject());

    // The view refers to m_pages, so it must be built after m_pages is set, and it sees whatever
    // countArrived assigns there later.
    m_view = new PageView(m_pages);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_view);

    auto *bar = m_bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Each button gets a standard icon and runs either a member function or a lambda; the action
    // is returned so the ones that need the whole report can be collected.
    auto add = [&](QStyle::StandardPixmap icon, const QString &text, auto slot) {
        QAction *a = bar->addAction(style()->standardIcon(icon), text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Printing, PDF export and "Última" are the buttons that need every page, so they go into
    // m_wholeReport.
    m_wholeReport << add(QStyle::SP_DialogYesButton, QStringLiteral("Imprimir"),
                         &ReportPreview::print);
    add(QStyle::SP_FileDialogDetailedView, QStringLiteral("Configurar página"),
        &ReportPreview::pageSetup);
    m_wholeReport << add(QStyle::SP_DialogSaveButton, QStringLiteral("Exportar a PDF"),
                         &ReportPreview::askExportPdf);
    bar->addSeparator();
    add(QStyle::SP_ArrowUp, QStringLiteral("Acercar"),
        [this] { zoomTo(m_view->scale() * kZoomStep); });
    add(QStyle::SP_ArrowDown, QStringLiteral("Alejar"),
        [this] { zoomTo(m_view->scale() / kZoomStep); });
    add(QStyle::SP_TitleBarNormalButton, QStringLiteral("Tamaño real"),
        [this] { zoomTo(realScale(this)); });
    // Both fit modes are remembered in m_fit so that resizeEvent can apply them again.
    add(QStyle::SP_ToolBarHorizontalExtensionButton, QStringLiteral("Ancho de página"), [this] {
        m_fit = Fit::Width;
        fit();
    });
    add(QStyle::SP_TitleBarMaxButton, QStringLiteral("Página entera"), [this] {
        m_fit = Fit::Page;
        fit();
    });
    bar->addSeparator();
    add(QStyle::SP_MediaSkipBackward, QStringLiteral("Primera"), [this] { goToPage(1); });
    add(QStyle::SP_MediaSeekBackward, QStringLiteral("Anterior"),
        [this] { goToPage(currentPage() - 1); });
    m_pageLabel = new QLabel(this);
    m_pageLabel->setMargin(6);
    bar->addWidget(m_pageLabel);
    add(QStyle::SP_MediaSeekForward, QStringLiteral("Siguiente"),
        [this] { goToPage(currentPage() + 1); });
    m_wholeReport << add(QStyle::SP_MediaSkipForward, QStringLiteral("Última"),
                         [this] { goToPage(pageCount()); });
    auto *busy = new QProgressBar(this);
    // A range of 0 to 0 makes the bar an indeterminate busy indicator.
    busy->setRange(0, 0);
    busy->setMaximumWidth(160);
    busy->setToolTip(QStringLiteral("Contando las páginas del informe…"));
    m_progress = bar->addWidget(busy);
    m_progress->setVisible(false);
    bar->addSeparator();
    // m_close also marks where addCommand inserts new buttons.
    m_close = add(QStyle::SP_DialogCloseButton, QStringLiteral("Cerrar"), &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);

    m_view->setScale(realScale(this));
    updatePageLabel();
}

int ReportPreview::pageCount() const
{
    return m_pages.count;
}

int ReportPreview::currentPage() const
{
    return m_view->page() + 1;
}

void ReportPreview::goToPage(int page)
{
    // The page is clamped to 1..max(1, count) and made zero-based: with 5 pages, page 9 shows
    // index 4, and with 0 pages it shows index 0, which paints blank.
    m_view->showPage(qBound(1, page, qMax(1, pageCount())) - 1);
    updatePageLabel();
}

void ReportPreview::addCommand(const QString &caption, QStyle::StandardPixmap icon,
                               const std::function<void()> &action)
{
    // The new action is disabled while counting and joins m_wholeReport, so it is enabled together
    // with printing and export.
    auto *a = new QAction(style()->standardIcon(icon), caption, m_bar);
    connect(a, &QAction::triggered, this, action);
    m_bar->insertAction(m_close, a);
    a->setEnabled(!m_counting);
    m_wholeReport << a;
}

void ReportPreview::waitForCount()
{
    m_counting = true;
    for (QAction *a : std::as_const(m_wholeReport))
        a->setEnabled(false);
    showProgress(true);
    updatePageLabel();
}

void ReportPreview::countArrived(PageSource pages)
{
    // The view sees the new pages through its reference, but its cached page must be dropped;
    // goToPage then clamps to the new count and refreshes the label.
    m_pages = std::move(pages);
    m_counting = false;
    for (QAction *a : std::as_const(m_wholeReport))
        a->setEnabled(true);
    showProgress(false);
    m_view->reload();
    goToPage(currentPage());
}

void ReportPreview::countFailed(const QString &reason)
{
    // m_counting stays set, so the label keeps showing m_unknownCount, now "?", as the total.
    showProgress(false);
    m_unknownCount = QStringLiteral("?");
    updatePageLabel();
    QMessageBox::warning(this, appTitle(), reason);
}

void ReportPreview::showProgress(bool on)
{
    m_progress->setVisible(on);
}

QString ReportPreview::exportPdf(const QString &path) const
{
    return writePdf(m_pages, path);
}

void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        goToPage(currentPage() + 1);
        return;
    case Qt::Key_PageUp:
        goToPage(currentPage() - 1);
        return;
    default:
        // Every other key, Escape included, keeps the dialog's usual handling.
        QDialog::keyPressEvent(event);
    }
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The base resize runs first, so fit() measures the new viewport.
    fit();
}

void ReportPreview::zoomTo(double factor)
{
    // A manual zoom drops the fit mode, so a later resize leaves the scale alone; the scale is
    // clamped to 0.5–40 px/mm.
    m_fit = Fit::None;
    m_view->setScale(qBound(0.5, factor, 40.0));
}

void ReportPreview::fit()
{
    const QSizeF paper = m_pages.paper.pageSize();
    // The 8-pixel slack keeps the page inside the viewport. With a viewport of 808 by 608, A4
    // portrait fits its width at 800/210, about 3.81, and the whole page at min(3.81, 600/297),
    // about 2.02.
    const QSize room = m_scroll->viewport()->size() - QSize(8, 8);
    switch (m_fit) {
    case Fit::None:
        return;
    case Fit::Width:
        m_view->setScale(room.width() / paper.width());
        return;
    case Fit::Page:
        m_view->setScale(qMin(room.width() / paper.width(), room.height() / paper.height()));
        return;
    }
}

void ReportPreview::updatePageLabel()
{
    if (m_counting)
        m_pageLabel->setText(
            QStringLiteral("Página %1 de %2").arg(currentPage()).arg(m_unknownCount));
    else
        m_pageLabel->setText(QStringLiteral("Página %1 de %2").arg(currentPage()).arg(pageCount()));
}

void ReportPreview::print()
{
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        QMessageBox::warning(this, appTitle(),
                             QStringLiteral("No hay ninguna impresora instalada. Puede exportar "
                                            "el documento a PDF."));
        return;
    }
    // A printer left in a non-native format, such as PDF, is pointed at the system default so the
    // dialog opens on a real printer.
    if (m_printer.outputFormat() != QPrinter::NativeFormat)
        m_printer.setPrinterName(QPrinterInfo::defaultPrinterName());
    QPrintDialog dialog(&m_printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // renderAll returns an empty text when every page printed.
    const QString error = renderAll(m_pages, m_printer);
    if (!error.isEmpty())
        QMessageBox::warning(this, appTitle(), error);
}

void ReportPreview::pageSetup()
{
    // This changes only m_printer; the preview keeps painting at the template's paper size.
    QPageSetupDialog dialog(&m_printer, this);
    dialog.setWindowTitle(QStringLiteral("Configurar página"));
    dialog.exec();
}

QString ReportPreview::subject() const
{
    return subjectOf(m_pages);
}

QString proposedFileName(const QString &subject)
{
    QString name = subject;
    // Path separators and colons become dashes, so "Ventas 14/03/2026" proposes "Ventas
    // 14-03-2026.pdf".
    for (QChar &c : name) {
        if (c == u'/' || c == u'\\' || c == u':')
            c = u'-';
    }
    return name + QStringLiteral(".pdf");
}

void ReportPreview::askExportPdf()
{
    const QString suggested = QDir::home().filePath(proposedFileName(subject()));
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar a PDF"), suggested,
                                                QStringLiteral("Documentos PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // A suffix is added only when the chosen name lacks ".pdf" in any case.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    const QString error = exportPdf(path);
    if (!error.isEmpty())
        QMessageBox::warning(this, appTitle(), error);
}

void showPreview(const PreparedReport &report, QWidget *parent)
{
    // exec() blocks until the user closes the dialog, which lives on the stack.
    ReportPreview preview(report, parent);
    preview.setWindowState(Qt::WindowMaximized);
    preview.exec();
}

} // namespace reports
