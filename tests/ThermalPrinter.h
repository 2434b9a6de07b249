#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTcpServer>

// A thermal printer for tests: a port on this machine that takes ESC/POS bytes, and a decoder
// that reads them back as a printer would print them.

// What a thermal printer makes of the bytes: printed lines with their look, and the commands
// that are not text.
struct Printout
{
    struct Line
    {
        QString text;
        bool bold = false;
        bool doubleHeight = false;
        int align = 0; // 0 left, 1 centre, 2 right
    };
    QList<Line> lines;
    int codePage = -1;
    QSize raster;              // in dots; empty without an image
    QByteArray rasterFirstRow; // its first row of bits
    QList<QImage> images;      // every raster image, black on white
    // The printer's own QR code (GS ( k): what was stored and how, and how often it printed.
    struct QrCode
    {
        QByteArray data;
        int model = 0;
        int moduleDots = 0;
        char level = 0; // 'L', 'M', 'Q' or 'H'
        int prints = 0;
    } qr;
    int pulses = 0;
    int cuts = 0;
    bool endsWithCut = false;
    QString error; // a byte sequence this decoder does not know

    QStringList texts() const;
};

// Text above 127 is read as code page 858, the printers' usual one for Spanish.
Printout decode(const QByteArray &bytes);

// A printer's port on this machine: takes one connection at a time and keeps what it received.
class Listener
{
public:
    explicit Listener(quint16 port = 0);
    // "127.0.0.1:port", as the ticket printer's destination.
    QString destination() const;
    // The bytes of the next connection, read until the sender closes it; empty when nobody
    // connected within the time.
    QByteArray take(int waitMs = 30000);

private:
    QTcpServer m_server;
};

// A port nobody listens on.
QString closedPort();
