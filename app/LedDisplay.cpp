/*
 * Shows an amount as the shop writes it on a seven-segment display. showAmount formats the amount
 * with textOf into m_text and also hands the number to QLCDNumber, so value() follows it.
 * paintEvent skips QLCDNumber's own drawing and paints m_text: each digit and minus goes through
 * drawSegments, and each separator is a square, with a tail for a comma.
 */
#include "LedDisplay.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Segments a to g (top, top right, bottom right, bottom, bottom left, top left, middle) lit
// for each digit, one bit each.
constexpr unsigned char kDigitSegments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66,
                                              0x6d, 0x7d, 0x07, 0x7f, 0x6f};
constexpr unsigned char kMinusSegments = 0x40;

// Segment s is filled in the painter's brush when bit s of lit is set. The verticals leave gap at
// each end, and every segment is narrowed by gap at both sides so that neighbours do not touch.
// With h = 40, t = 4 and gap = 1 (t / 5 = 0.8, raised to 1), each vertical is 40 / 2 - 6 - 2 = 12
// high.
void drawSegments(QPainter &p, const QRectF &cell, qreal t, unsigned char lit)
{
    const qreal x = cell.left(), y = cell.top(), w = cell.width(), h = cell.height();
    const qreal mid = y + h / 2;
    const qreal gap = qMax<qreal>(1, t / 5);
    const QRectF segments[7] = {
        {x + t, y, w - 2 * t, t},                                     // a
        {x + w - t, y + t + gap, t, h / 2 - 1.5 * t - 2 * gap},       // b
        {x + w - t, mid + t / 2 + gap, t, h / 2 - 1.5 * t - 2 * gap}, // c
        {x + t, y + h - t, w - 2 * t, t},                             // d
        {x, mid + t / 2 + gap, t, h / 2 - 1.5 * t - 2 * gap},         // e
        {x, y + t + gap, t, h / 2 - 1.5 * t - 2 * gap},               // f
        {x + t, mid - t / 2, w - 2 * t, t},                           // g
    };
    for (int s = 0; s < 7; ++s)
        if (lit & (1 << s))
            p.fillRect(segments[s].adjusted(gap, 0, -gap, 0), p.brush());
}

} // namespace

LedDisplay::LedDisplay(const QString &name, const QColor &segments, QWidget *parent)
    : QLCDNumber(11, parent)
{
    setObjectName(name);
    setSegmentStyle(QLCDNumber::Flat);
    setMinimumHeight(54);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, segments);
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    showAmount(Money());
}

// Splits the absolute units as hundredths into a whole part grouped by the default locale and two
// zero-padded digits, joined by its decimal point, then prefixes the locale's minus sign for a
// negative amount: -1570050 gives -15.700,50 where the grouping mark is '.' and the decimal mark
// is ','; 5 gives 0,05.
QString LedDisplay::textOf(Money amount)
{
    const QLocale shop;
    const qint64 cents = amount.units() < 0 ? -amount.units() : amount.units();
    const QString text = shop.toString(cents / 100) + shop.decimalPoint()
                         + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    return amount.units() < 0 ? shop.negativeSign() + text : text;
}

void LedDisplay::showAmount(std::optional<Money> amount)
{
    // nullopt leaves m_text empty, so nothing is painted while value() becomes 0.
    m_text = amount ? textOf(*amount) : QString();
    display(amount ? amount->toDouble() : 0.0);
    setAccessibleName(m_text);
    update();
}

void LedDisplay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(palette().color(QPalette::WindowText));
    p.setPen(Qt::NoPen);
    const QRectF area = contentsRect();
    // Digits as tall as the display allows, smaller only when a long amount needs the width.
    const qsizetype marks = std::ranges::count_if(m_text,
                                                  [](QChar c) { return c == u'.' || c == u','; });
    const qsizetype digits = m_text.size() - marks;
    // The text's width in units of digit height: a digit or minus takes 0.52 × 1.32 (its width
    // plus spacing), a separator 0.52 × 0.44, plus the right margin. "15.700,50" gives about 5.47,
    // so in a 300 × 60 area the height cap 46.8 wins over 300 / 5.47 ≈ 54.8.
    const qreal wide = digits * 0.52 * 1.32 + marks * 0.52 * 0.44 + 0.52 * 0.4; // per unit of h
    // The floor of 1 keeps an empty text from dividing by zero.
    const qreal h = std::min(area.height() * 0.78, area.width() / std::max<qreal>(wide, 1));
    const qreal w = h * 0.52;
    const qreal t = qMax<qreal>(2, w * 0.2);
    const qreal advance = w + t * 1.6;
    const qreal mark = t * 2.2;
    const qreal top = area.top() + (area.height() - h) / 2;
    // Right-aligned, as a till's display: the cents always in the same place.
    qreal right = area.right() - t * 2;
    // Walking from the last character keeps the cents at the right edge. Any character that is not
    // a digit or minus takes a separator's width and is drawn as a square on the baseline.
    for (qsizetype i = m_text.size() - 1; i >= 0; --i) {
        const QChar c = m_text.at(i);
        if (c.isDigit() || c == u'-') {
            right -= advance;
            drawSegments(p, QRectF(right + t * 1.6, top, w, h), t,
                         c.isDigit() ? kDigitSegments[c.digitValue()] : kMinusSegments);
            continue;
        }
        right -= mark;
        const QRectF dot(right + t * 0.6, top + h - t, t, t);
        p.drawRect(dot);
        if (c == u',') {
            QPainterPath tail;
            tail.moveTo(dot.topRight());
            tail.lineTo(dot.bottomRight() + QPointF(0, t * 0.4));
            tail.lineTo(dot.bottomLeft() + QPointF(-t * 0.5, t * 1.3));
            tail.lineTo(dot.bottomLeft());
            tail.closeSubpath();
            p.drawPath(tail);
        }
    }
}
