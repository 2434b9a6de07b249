#include "EscPosTicket.h"

#include "QrCode.h"
#include "ReportEngine.h"

#include <QStringEncoder>

#include <algorithm>

namespace reports::escpos {

namespace {

// A design font this large (screen pixels) prints in double height.
constexpr int kDoubleHeightPixels = 15;
// Objects whose tops lie this close (mm) print on one line.
constexpr double kSameRowMm = 1.5;
// Paper long enough for any ticket on one page.
constexpr double kEndlessMm = 1e6;

struct CodePage
{
    const char *name;
    const char *encoding;
    int number;
};

constexpr CodePage kCodePages[] = {
    {"CP858", "IBM00858", 19},
    {"CP850", "IBM850", 2},
    {"CP437", "IBM437", 0},
    {"WPC1252", "windows-1252", 16},
};

const CodePage *findCodePage(const QString &name)
{
    for (const CodePage &p : kCodePages)
        if (name == QLatin1String(p.name))
            return &p;
    return nullptr;
}

QByteArray command(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

// Thermal printers print 8 dots per millimetre (203 dpi).
constexpr double kDotsPerMm = 8;

// One printed line: its text of at most the paper's columns, its style and alignment; or commands
// that print something else (a QR code) in its place.
struct Line
{
    QString text;
    int style = 0;
    int align = 0; // 0 left, 1 centre, 2 right (ESC a)
    QByteArray commands;
};

int styleOf(const FontSpec &font)
{
    return (font.bold ? kBold : 0) | (font.pixelSize >= kDoubleHeightPixels ? kDoubleHeight : 0);
}

int alignOf(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return 1;
    return (a & Qt::AlignRight) ? 2 : 0;
}

// Word-wraps text into lines of at most width characters; a longer word is cut.
QStringList wrap(const QString &text, int width)
{
    QStringList lines;
    QString current;
    for (const QString &word : text.simplified().split(u' ', Qt::SkipEmptyParts)) {
        QString w = word;
        if (!current.isEmpty() && current.size() + 1 + w.size() <= width) {
            current += u' ' + w;
            continue;
        }
        if (!current.isEmpty())
            lines << current;
        while (w.size() > width) {
            lines << w.left(width);
            w = w.mid(width);
        }
        current = w;
    }
    if (!current.isEmpty() || lines.isEmpty())
        lines << current;
    return lines;
}

class Composer
{
public:
    Composer(const ReportTemplate &layout, const TicketPrinterSettings &settings)
        : m_settings(settings)
        , m_columns(settings.columnas())
        , m_mmPerColumn(layout.printableWidth() / m_columns)
    {
    }

    // The lines of one band's row of objects (indexes into the band) with their texts.
    QList<Line> row(const Band &band, const QList<int> &objects, const QStringList &texts) const
    {
        // A rule or a QR code comes alone; the other objects are texts.
        const ReportObject &first = band.objects[objects[0]];
        if (first.kind == ObjectKind::Line)
            return {{QString(m_columns, u'-'), 0, 0, {}}};
        if (first.kind == ObjectKind::QrCode) {
            const QByteArray code = qrCode(texts.value(objects[0]).toUtf8(),
                                           qRound(first.rect.width() * kDotsPerMm), m_settings);
            if (code.isEmpty())
                return {};
            return {{QString(), 0, 1, code}};
        }
        int style = 0;
        for (int i : objects)
            style |= styleOf(band.objects[i].font);
        if (objects.size() == 1 && spansWidth(band.objects[objects[0]])) {
            // One object across the paper: the printer aligns it.
            const ReportObject &obj = band.objects[objects[0]];
            const int align = alignOf(obj.alignment);
            QList<Line> lines;
            for (const QString &t : wrap(texts.value(objects[0]), m_columns))
                lines.append({t, style, align, {}});
            return lines;
        }
        QList<QList<Placed>> grid; // per printed line, the texts from left to right
        for (int i : objects) {
            const ReportObject &obj = band.objects[i];
            const int first = column(obj.rect.left());
            const int last = std::max(first + 1, column(obj.rect.right()));
            const QString text = texts.value(i);
            const QStringList parts = obj.wordWrap ? wrap(text, last - first)
                                                   : QStringList{text.simplified()};
            for (int n = 0; n < parts.size(); ++n) {
                const QString &t = parts[n];
                const int room = last - first;
                int start = first;
                if (alignOf(obj.alignment) == 2)
                    start = last - int(t.size());
                else if (alignOf(obj.alignment) == 1)
                    start = first + (room - int(t.size())) / 2;
                put(grid, n, start, t);
            }
        }
        QList<Line> lines;
        for (QList<Placed> &texts : grid)
            lines.append({render(texts), style, 0, {}});
        return lines;
    }

private:
    int column(double mm) const { return std::clamp(qRound(mm / m_mmPerColumn), 0, m_columns); }
    bool spansWidth(const ReportObject &obj) const
    {
        return obj.isTextual() && column(obj.rect.left()) == 0
               && column(obj.rect.right()) >= m_columns - 1;
    }
    struct Placed
    {
        int start;
        QString text;
    };

    void put(QList<QList<Placed>> &grid, int n, int start, const QString &text) const
    {
        while (grid.size() <= n)
            grid.append(QList<Placed>());
        grid[n].append(Placed{start, text});
    }

    // One printed line. A text longer than its room pushes the texts on its left further left,
    // one blank apart, so amounts always print whole; what no longer fits is the end of the
    // first text (a description).
    QString render(QList<Placed> &texts) const
    {
        for (qsizetype i = texts.size() - 1; i >= 0; --i) {
            Placed &p = texts[i];
            const int limit = i + 1 < texts.size() ? texts[i + 1].start - 1 : m_columns;
            p.start = std::min(p.start, limit - int(p.text.size()));
            if (p.start < 0) {
                p.text = p.text.left(std::max(0, limit));
                p.start = 0;
            }
        }
        QString line(m_columns, u' ');
        for (const Placed &p : texts)
            line.replace(p.start, p.text.size(), p.text);
        return line.trimmed().isEmpty() ? QString() : line;
    }

    const TicketPrinterSettings &m_settings;
    int m_columns;
    double m_mmPerColumn;
};

QList<Line> layOut(const PreparedReport &report, const TicketPrinterSettings &settings)
{
    const Composer composer(report.layout, settings);
    QList<Line> lines;
    for (const PreparedPage &page : report.pages) {
        for (const PreparedBand &pb : page.bands) {
            const Band &band = report.layout.bands[pb.band];
            QList<int> order;
            for (int i = 0; i < band.objects.size(); ++i) {
                const ObjectKind kind = band.objects[i].kind;
                if ((band.objects[i].isTextual() || kind == ObjectKind::Line
                     || kind == ObjectKind::QrCode)
                    && !pb.hidden.contains(i))
                    order << i;
            }
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return band.objects[a].rect.top() < band.objects[b].rect.top();
            });
            auto isLine = [&](int i) {
                return band.objects[i].kind == ObjectKind::Line
                       || band.objects[i].kind == ObjectKind::QrCode;
            };
            for (int i = 0; i < order.size();) {
                const double top = band.objects[order[i]].rect.top();
                // A rule is a line of its own, even right above a text.
                QList<int> row{order[i++]};
                while (!isLine(row.first()) && i < order.size() && !isLine(order[i])
                       && band.objects[order[i]].rect.top() - top < kSameRowMm)
                    row << order[i++];
                std::stable_sort(row.begin(), row.end(), [&](int a, int b) {
                    return band.objects[a].rect.left() < band.objects[b].rect.left();
                });
                lines += composer.row(band, row, pb.texts);
            }
        }
    }
    return lines;
}

} // namespace

int codePageNumber(const QString &codePage)
{
    const CodePage *p = findCodePage(codePage);
    return p ? p->number : -1;
}

QByteArray encode(const QString &text, const QString &codePage)
{
    const CodePage *p = findCodePage(codePage);
    QStringEncoder encoder(p ? p->encoding : "IBM00858");
    QByteArray out;
    for (const QChar c : text) {
        if (c.unicode() < 0x20) {
            out.append(' ');
            continue;
        }
        if (c.unicode() < 0x7f) {
            out.append(char(c.unicode()));
            continue;
        }
        const QByteArray b = encoder.encode(QString(c));
        // The converter substitutes a character the page lacks with a control code.
        const bool missing = encoder.hasError() || b.size() != 1 || quint8(b[0]) < 0x80;
        encoder.resetState();
        out.append(missing ? QByteArray("?") : b);
    }
    return out;
}

QByteArray raster(const QImage &image, int maxDots)
{
    if (image.isNull())
        return {};
    QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    if (gray.width() > maxDots || gray.height() > maxDots / 2)
        gray = gray.scaled(maxDots, maxDots / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QImage mono = gray.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::DiffuseDither);
    const int bytesPerRow = (mono.width() + 7) / 8;
    QByteArray out = command({GS, 'v', '0', 0, bytesPerRow & 0xff, bytesPerRow >> 8,
                              mono.height() & 0xff, mono.height() >> 8});
    for (int y = 0; y < mono.height(); ++y) {
        for (int bx = 0; bx < bytesPerRow; ++bx) {
            int byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = bx * 8 + bit;
                if (x < mono.width() && qGray(mono.pixel(x, y)) < 128)
                    byte |= 0x80 >> bit;
            }
            out.append(char(byte));
        }
    }
    return out;
}

QByteArray ticket(const ReportTemplate &layout, const ReportData &data,
                  const TicketPrinterSettings &settings, const QImage &logo, const QLocale &locale)
{
    ReportTemplate endless = layout;
    endless.paper.setHeight(kEndlessMm);
    endless.landscape = false;
    const PreparedReport report = prepareReport(endless, data, locale);

    const QString &page = settings.paginaCodigos;
    QByteArray out = command({ESC, '@', ESC, 't', std::max(0, codePageNumber(page))});
    if (!logo.isNull())
        out += command({ESC, 'a', 1}) + raster(logo, settings.puntos()) + command({ESC, 'a', 0});
    int style = 0;
    int align = 0;
    for (const Line &line : layOut(report, settings)) {
        if (line.style != style)
            out += command({ESC, '!', style = line.style});
        if (line.align != align)
            out += command({ESC, 'a', align = line.align});
        if (!line.commands.isEmpty()) {
            out += line.commands;
            continue;
        }
        QString text = line.text;
        while (text.endsWith(u' '))
            text.chop(1);
        out += encode(text, page);
        out += '\n';
    }
    if (style != 0)
        out += command({ESC, '!', 0});
    if (align != 0)
        out += command({ESC, 'a', 0});
    // Feeds past the cutter and cuts, leaving a hinge.
    out += command({GS, 'V', 66, 3});
    return out;
}

QByteArray qrCode(const QByteArray &text, int maxDots, const TicketPrinterSettings &settings)
{
    const qr::Matrix matrix = qr::encode(text);
    if (matrix.isEmpty())
        return {};
    // Half the paper at most, so the code never meets the raster's limit on height.
    const int dots = std::min(maxDots, settings.puntos() / 2);
    const int module = std::clamp(dots / (matrix.size + 2 * qr::kQuietModules), 1, 16);
    if (settings.codigoQr == TicketPrinterSettings::QrImagen)
        return raster(qr::image(matrix, module), settings.puntos());
    // GS ( k: a function of the QR symbol with its parameters.
    const auto function = [](int fn, const QByteArray &parameters) {
        const qsizetype n = parameters.size() + 2;
        return command({GS, '(', 'k', int(n & 0xff), int(n >> 8), 49, fn}) + parameters;
    };
    return function(65, QByteArray("2\0", 2))          // model 2
           + function(67, QByteArray(1, char(module))) // dots per module
           + function(69, QByteArray("1"))             // error correction M
           + function(80, QByteArray("0") + text)      // store the data
           + function(81, QByteArray("0"));            // print it
}

QByteArray drawerPulse()
{
    // Pin 2, 50 ms on, 500 ms off: long enough for the usual drawer solenoids.
    return command({ESC, 'p', 0, 25, 250});
}

} // namespace reports::escpos
