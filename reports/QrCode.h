#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// QR codes through libqrencode, error correction level M, the level fiscal documents use.
namespace reports::qr {

// The modules of a QR code, row by row: true is dark. Empty when the text does not fit in a QR
// code (or is empty).
struct Matrix
{
    int size = 0; // modules per side
    QList<bool> dark;

    bool isEmpty() const { return size == 0; }
    bool at(int x, int y) const { return dark[y * size + x]; }
};

Matrix encode(const QByteArray &text);

// The code as a black and white image of moduleDots pixels per module, with the quiet zone of
// four modules readers need around it.
QImage image(const Matrix &matrix, int moduleDots);

// The quiet zone, in modules, on each side.
inline constexpr int kQuietModules = 4;

} // namespace reports::qr
