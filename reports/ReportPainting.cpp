#include "ReportEngine.h"

#include "AppPaths.h"
#include "DbError.h"
#include "QrCode.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

// Painting prepared pages: on a printer, a PDF file, an image or the preview.
namespace reports {

namespace {

// Screen designers measure fonts in pixels of 1/96 inch.
constexpr double kMmPerFontPixel = 25.4 / 96.0;
// A frame without a width of its own is drawn as a hairline of this width.
constexpr double kDefaultLineMm = 0.2;

QFont fontFor(const FontSpec &style, double pixelsPerMm)
{
    QFont font(style.family);
    font.setPixelSize(qMax(1, qRound(style.pixelSize * kMmPerFontPixel * pixelsPerMm)));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    return font;
}

// A QR code of text as large a square as fits in r, at its top left, quiet zone included.
void paintQrCode(QPainter &painter, const QRectF &r, const QString &text)
{
    const qr::Matrix code = qr::encode(text.toUtf8());
    if (code.isEmpty())
        return;
    const double module = qMin(r.width(), r.height()) / (code.size + 2 * qr::kQuietModules);
    const QPointF origin = r.topLeft() + QPointF(module, module) * qr::kQuietModules;
    painter.save();
    // Edges blended into grey leave seams between modules that readers stumble on.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath dark;
    for (int y = 0; y < code.size; ++y) {
        for (int x = 0; x < code.size; ++x) {
            if (code.at(x, y))
                dark.addRect(QRectF(origin + QPointF(x, y) * module, QSizeF(module, module)));
        }
    }
    dark.setFillRule(Qt::WindingFill);
    painter.fillPath(dark, Qt::black);
    painter.restore();
}

} // namespace

void paintObject(QPainter &painter, const ReportObject &obj, const QRectF &r, const QString &text,
                 double pixelsPerMm)
{
    const double frame = obj.frameWidth > 0 ? obj.frameWidth : kDefaultLineMm;
    if (obj.kind == ObjectKind::Line) {
        painter.setPen(QPen(Qt::black, frame * pixelsPerMm));
        painter.drawLine(r.topLeft(), r.bottomRight());
        return;
    }
    if (obj.fill.isValid() || obj.frameWidth > 0) {
        painter.setPen(obj.frameWidth > 0 ? QPen(Qt::black, obj.frameWidth * pixelsPerMm)
                                          : QPen(Qt::NoPen));
        painter.setBrush(obj.fill.isValid() ? QBrush(obj.fill) : QBrush(Qt::NoBrush));
        const double radius = obj.cornerRadius * pixelsPerMm;
        painter.drawRoundedRect(r, radius, radius);
        painter.setBrush(Qt::NoBrush);
    }
    if (obj.kind == ObjectKind::QrCode) {
        paintQrCode(painter, r, text);
        return;
    }
    if (obj.kind == ObjectKind::Picture && !obj.picture.isEmpty()) {
        const QString path = QDir::isRelativePath(obj.picture) && !obj.picture.startsWith(u':')
                                 ? AppPaths::filePath(obj.picture)
                                 : obj.picture;
        const QImage image(path);
        if (!image.isNull()) {
            const QSizeF size = image.size().scaled(r.size().toSize(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(r.topLeft(), size), image);
        }
        return;
    }
    if (!obj.isTextual() || text.isEmpty())
        return;
    painter.setPen(Qt::black);
    painter.setFont(fontFor(obj.font, pixelsPerMm));
    // A small inner gap keeps text off frames and neighbouring columns.
    const double gap = 0.5 * pixelsPerMm;
    const int flags = int(obj.alignment) | (obj.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    painter.drawText(r.adjusted(gap, 0, -gap, 0), flags, text);
}

void renderPage(QPainter &painter, const PreparedReport &report, int page, const QRectF &target)
{
    if (page < 0 || page >= report.pages.size())
        return;
    const ReportTemplate &layout = report.layout;
    const QSizeF paper = layout.pageSize();
    const double scale = qMin(target.width() / paper.width(), target.height() / paper.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const PreparedBand &prepared : report.pages[page].bands) {
        const Band &band = layout.bands[prepared.band];
        const QPointF origin(layout.margins.left(), layout.margins.top() + prepared.top);
        for (int i = 0; i < band.objects.size(); ++i) {
            if (prepared.hidden.contains(i))
                continue;
            const ReportObject &obj = band.objects[i];
            const QRectF mm = obj.rect.translated(origin);
            const QRectF r(target.topLeft() + mm.topLeft() * scale, mm.size() * scale);
            const auto image = report.images.constFind(obj.picture);
            if (obj.kind == ObjectKind::Picture && image != report.images.cend()) {
                const QSizeF size = QSizeF(image->size()).scaled(r.size(), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(r.topLeft(), size), *image);
                continue;
            }
            paintObject(painter, obj, r, prepared.texts.value(i), scale);
        }
    }
    painter.restore();
}

bool applyPageLayout(QPagedPaintDevice &device, const ReportTemplate &layout)
{
    const QPageSize size(layout.paper, QPageSize::Millimeter, layout.name, QPageSize::ExactMatch);
    // The report paints from the paper's corner and keeps its own margins. Printers refuse
    // margins below their minimum, so the device's margins are only made as small as allowed.
    const bool ok = device.setPageSize(size)
                    && device.setPageOrientation(layout.landscape ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait);
    device.setPageMargins(QMarginsF(), QPageLayout::Millimeter);
    return ok;
}

QString renderAll(const PreparedReport &report, QPagedPaintDevice &device)
{
    return renderAll(pagesOf(report), device);
}

QString renderAll(const PageSource &pages, QPagedPaintDevice &device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return QStringLiteral("No se pudo comenzar a imprimir: la impresora no es válida o no "
                              "está disponible.");
    // Paper larger than the report's (a queue without the ticket's size) prints it at its own
    // size; smaller paper gets it shrunk to fit.
    const QSizeF paper(device.width(), device.height());
    const QSizeF natural = pages.paper.pageSize() * (device.logicalDpiX() / 25.4);
    const bool fits = natural.width() <= paper.width() && natural.height() <= paper.height();
    const QRectF target(QPointF(), fits ? natural : paper);
    for (int page = 0; page < pages.count; ++page) {
        if (page > 0 && !device.newPage()) {
            painter.end();
            return QStringLiteral("No se pudo pasar a la página %1.").arg(page + 1);
        }
        try {
            renderPage(painter, pages.page(page), 0, target);
        } catch (const DbError &e) {
            painter.end();
            return QStringLiteral("No se pudo leer la página %1.\n%2")
                .arg(page + 1)
                .arg(e.fullText());
        }
    }
    if (!painter.end())
        return QStringLiteral("No se pudo terminar la impresión.");
    return {};
}

QString writePdf(const PreparedReport &report, const QString &path)
{
    return writePdf(pagesOf(report), path);
}

QString writePdf(const PageSource &pages, const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Tarvo"));
    writer.setTitle(subjectOf(pages));
    if (!applyPageLayout(writer, pages.paper))
        return QStringLiteral("El tamaño de papel del informe no es válido.");
    const QString error = renderAll(pages, writer);
    if (!error.isEmpty()) {
        QFile::remove(path); // a page that could not be read leaves no half a file
        return QStringLiteral("No se pudo escribir el archivo PDF «%1».\n%2").arg(path, error);
    }
    return {};
}

} // namespace reports
