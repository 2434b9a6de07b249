#include "ReportPreview.h"

#include "Messages.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace reports {

ReportPreview::ReportPreview(PreparedReport report, QWidget *parent)
    : QDialog(parent)
    , m_report(std::move(report))
    , m_printer(QPrinter::HighResolution)
{
    setWindowTitle(QStringLiteral("Vista previa: %1").arg(m_report.layout.name));
    setModal(true);
    applyPageLayout(m_printer, m_report.layout);
    m_printer.setDocName(m_report.layout.name);

    m_view = new QPrintPreviewWidget(&m_printer, this);
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paintPages);
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::updatePageLabel);

    auto *bar = m_bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto add = [&](QStyle::StandardPixmap icon, const QString &text, auto slot) {
        QAction *a = bar->addAction(style()->standardIcon(icon), text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStyle::SP_DialogYesButton, QStringLiteral("Imprimir"), &ReportPreview::print);
    add(QStyle::SP_FileDialogDetailedView, QStringLiteral("Configurar página"),
        &ReportPreview::pageSetup);
    add(QStyle::SP_DialogSaveButton, QStringLiteral("Exportar a PDF"),
        &ReportPreview::askExportPdf);
    bar->addSeparator();
    add(QStyle::SP_ArrowUp, QStringLiteral("Acercar"), [this] { m_view->zoomIn(); });
    add(QStyle::SP_ArrowDown, QStringLiteral("Alejar"), [this] { m_view->zoomOut(); });
    add(QStyle::SP_TitleBarNormalButton, QStringLiteral("Tamaño real"),
        [this] { m_view->setZoomFactor(1.0); });
    add(QStyle::SP_ToolBarHorizontalExtensionButton, QStringLiteral("Ancho de página"),
        [this] { m_view->fitToWidth(); });
    add(QStyle::SP_TitleBarMaxButton, QStringLiteral("Página entera"),
        [this] { m_view->fitInView(); });
    bar->addSeparator();
    add(QStyle::SP_MediaSkipBackward, QStringLiteral("Primera"), [this] { goToPage(1); });
    add(QStyle::SP_MediaSeekBackward, QStringLiteral("Anterior"),
        [this] { goToPage(currentPage() - 1); });
    m_pageLabel = new QLabel(this);
    m_pageLabel->setMargin(6);
    bar->addWidget(m_pageLabel);
    add(QStyle::SP_MediaSeekForward, QStringLiteral("Siguiente"),
        [this] { goToPage(currentPage() + 1); });
    add(QStyle::SP_MediaSkipForward, QStringLiteral("Última"), [this] { goToPage(pageCount()); });
    bar->addSeparator();
    m_close = add(QStyle::SP_DialogCloseButton, QStringLiteral("Cerrar"), &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);

    m_view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    m_view->setZoomFactor(1.0);
    m_view->updatePreview();
}

int ReportPreview::pageCount() const
{
    return m_view->pageCount();
}

int ReportPreview::currentPage() const
{
    return m_view->currentPage();
}

void ReportPreview::goToPage(int page)
{
    m_view->setCurrentPage(qBound(1, page, pageCount()));
    updatePageLabel();
}

void ReportPreview::addCommand(const QString &caption, QStyle::StandardPixmap icon,
                               const std::function<void()> &action)
{
    auto *a = new QAction(style()->standardIcon(icon), caption, m_bar);
    connect(a, &QAction::triggered, this, action);
    m_bar->insertAction(m_close, a);
}

QString ReportPreview::exportPdf(const QString &path) const
{
    return writePdf(m_report, path);
}

void ReportPreview::paintPages(QPrinter *printer)
{
    const QString error = renderAll(m_report, *printer);
    if (!error.isEmpty())
        qWarning().noquote() << error;
}

void ReportPreview::updatePageLabel()
{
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
    if (m_printer.outputFormat() != QPrinter::NativeFormat)
        m_printer.setPrinterName(QPrinterInfo::defaultPrinterName());
    QPrintDialog dialog(&m_printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString error = renderAll(m_report, m_printer);
    if (!error.isEmpty())
        QMessageBox::warning(this, appTitle(), error);
}

void ReportPreview::pageSetup()
{
    QPageSetupDialog dialog(&m_printer, this);
    dialog.setWindowTitle(QStringLiteral("Configurar página"));
    if (dialog.exec() == QDialog::Accepted)
        m_view->updatePreview();
}

void ReportPreview::askExportPdf()
{
    const QString suggested = QDir::home().filePath(m_report.layout.name + QStringLiteral(".pdf"));
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar a PDF"), suggested,
                                                QStringLiteral("Documentos PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    const QString error = exportPdf(path);
    if (!error.isEmpty())
        QMessageBox::warning(this, appTitle(), error);
}

void showPreview(const PreparedReport &report, QWidget *parent)
{
    ReportPreview preview(report, parent);
    preview.setWindowState(Qt::WindowMaximized);
    preview.exec();
}

} // namespace reports
