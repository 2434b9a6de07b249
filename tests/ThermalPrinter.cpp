/*
 * Turns the bytes a receipt printer would get into a Printout that tests can check. decode walks
 * ESC and GS commands while keeping the current bold, double height and alignment, and closes a
 * line at each newline with that style, collecting images, QR settings, cuts and drawer pulses.
 * Listener accepts a TCP connection on localhost and returns what was sent; closedPort gives an
 * address with no listener.
 */
#include "ThermalPrinter.h"

#include <QHash>
#include <QTcpSocket>

#include <memory>

namespace {

// The letters of code page 858 above 127 that Spanish tickets use.
QChar cp858(quint8 b)
{
    static const QHash<quint8, QChar> letters{
        {0xa0, u'á'}, {0x82, u'é'}, {0xa1, u'í'}, {0xa2, u'ó'}, {0xa3, u'ú'},
        {0xa4, u'ñ'}, {0xa5, u'Ñ'}, {0x81, u'ü'}, {0x9a, u'Ü'}, {0xa8, u'¿'},
        {0xad, u'¡'}, {0xd5, u'€'}, {0xb5, u'Á'}, {0x90, u'É'}, {0xd6, u'Í'},
        {0xe0, u'Ó'}, {0xe9, u'Ú'}, {0xa7, u'º'}, {0xa6, u'ª'}, {0xf8, u'°'}};
    // Any byte not in the table reads as the replacement character U+FFFD.
    return letters.value(b, u'�');
}

// A raster image's bits (a set bit is a black dot) as a picture.
QImage rasterImage(const QByteArray &bits, int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each row takes width / 8 bytes and the leftmost dot is bit 0x80: dot 10 of row 0 is
            // byte 1, mask 0x20.
            const qsizetype at = y * qsizetype(width / 8) + x / 8;
            if (at < bits.size() && (quint8(bits[at]) & (0x80 >> (x % 8))))
                image.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return image;
}

} // namespace

QStringList Printout::texts() const
{
    QStringList t;
    for (const Line &l : lines)
        t << l.text;
    return t;
}

Printout decode(const QByteArray &bytes)
{
    Printout p;
    Printout::Line line;
    bool bold = false;
    bool tall = false;
    int align = 0;
    // Reading past the end gives 0, so a truncated command decodes as if padded with zeros.
    auto at = [&](qsizetype i) { return i < bytes.size() ? quint8(bytes[i]) : 0; };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 b = quint8(bytes[i]);
        // Reset at every byte and set again only by a cut, so it ends true only when the last
        // command is a cut.
        p.endsWithCut = false;
        if (b == 0x1b) {
            const quint8 c = at(++i);
            if (c == '@') {
                bold = tall = false;
                align = 0;
            } else if (c == 't') {
                p.codePage = at(++i);
            } else if (c == '!') {
                const quint8 n = at(++i);
                // Bit 0x08 turns bold on and bit 0x10 double height; the other bits are ignored.
                bold = n & 0x08;
                tall = n & 0x10;
            } else if (c == 'a') {
                align = at(++i);
            } else if (c == 'p') {
                i += 3;
                ++p.pulses;
            } else {
                // Any unknown command ends decoding with an error; what was decoded before stays
                // in p.
                p.error = QStringLiteral("ESC %1 at %2").arg(c).arg(i);
                return p;
            }
        } else if (b == 0x1d) {
            const quint8 c = at(++i);
            if (c == 'V') {
                const quint8 m = at(++i);
                // A cut mode of 65 or more carries one more byte, which is skipped.
                if (m >= 65)
                    ++i;
                ++p.cuts;
                p.endsWithCut = true;
            } else if (c == 'v' && at(i + 1) == '0') {
                // Width is in bytes, low byte first, and the mode byte at i + 2 is not read; width
                // 48 gives 384 dots.
                const int width = at(i + 3) + 256 * at(i + 4);
                const int height = at(i + 5) + 256 * at(i + 6);
                p.raster = QSize(width * 8, height);
                p.rasterFirstRow = bytes.mid(i + 7, width);
                p.images << rasterImage(bytes.mid(i + 7, qsizetype(width) * height), width * 8,
                                        height);
                i += 6 + qsizetype(width) * height;
            } else if (c == '(' && at(i + 1) == 'k') {
                // n counts the bytes after the two length bytes; f must start with 49 and hold at
                // least three bytes.
                const int n = at(i + 2) + 256 * at(i + 3);
                const QByteArray f = bytes.mid(i + 4, n);
                i += 3 + n;
                if (f.size() != n || f.size() < 3 || f[0] != 49) {
                    p.error = QStringLiteral("GS ( k at %1").arg(i);
                    return p;
                }
                switch (f[1]) {
                case 65:
                    p.qr.model = f[2] - 48;
                    break;
                case 67:
                    p.qr.moduleDots = f[2];
                    break;
                case 69:
                    // The level digit picks a letter, clamped to the range: '1' (49) gives index
                    // 1, M.
                    p.qr.level = "LMQH"[qBound(0, f[2] - 48, 3)];
                    break;
                case 80:
                    p.qr.data = f.mid(3);
                    break;
                case 81:
                    ++p.qr.prints;
                    break;
                default:
                    p.error = QStringLiteral("GS ( k function %1").arg(int(f[1]));
                    return p;
                }
            } else {
                p.error = QStringLiteral("GS %1 at %2").arg(c).arg(i);
                return p;
            }
        } else if (b == '\n') {
            // The style in force at the newline applies to the whole line; text after the last
            // newline never reaches lines.
            line.bold = bold;
            line.doubleHeight = tall;
            line.align = align;
            p.lines << line;
            line = {};
        } else {
            line.text += b < 0x80 ? QChar(b) : cp858(b);
        }
    }
    return p;
}

Listener::Listener(quint16 port)
{
    if (!m_server.listen(QHostAddress::LocalHost, port))
        qFatal("cannot listen on port %d", port);
}

QString Listener::destination() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort());
}

QByteArray Listener::take(int waitMs)
{
    if (!m_server.waitForNewConnection(waitMs))
        return {};
    std::unique_ptr<QTcpSocket> s(m_server.nextPendingConnection());
    QByteArray all = s->readAll();
    // Reads until the peer disconnects or sends nothing for waitMs; the final readAll takes bytes
    // that came with the disconnect.
    while (s->state() == QAbstractSocket::ConnectedState && s->waitForReadyRead(waitMs))
        all += s->readAll();
    return all + s->readAll();
}

QString closedPort()
{
    // The listener is destroyed on return, so the address it reports has nobody listening on it.
    Listener gone;
    return gone.destination();
}
