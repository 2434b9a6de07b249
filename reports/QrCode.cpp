/*
 * Encodes bytes into a QR module matrix with libqrencode, and paints a matrix as a grayscale image
 * with a white quiet zone, which escpos::qrCode rasters when the printer lacks its own QR command.
 */
#include "QrCode.h"

#include <qrencode.h>

#include <memory>

namespace reports::qr {

Matrix encode(const QByteArray &text)
{
    // An empty text gives an empty matrix, which qrCode takes as nothing to print.
    if (text.isEmpty())
        return {};
    // Byte mode, so the text goes in as it is (an address in base64 has lower-case letters).
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char *>(text.data()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    // A null result, such as for text too long for any QR version, also gives an empty matrix.
    if (!code)
        return {};
    Matrix m;
    m.size = code->width;
    m.dark.reserve(m.size * m.size);
    // libqrencode gives one byte per module, row by row, with bit 0 set for a dark module.
    for (int i = 0; i < m.size * m.size; ++i)
        m.dark.append(code->data[i] & 1);
    return m;
}

QImage image(const Matrix &matrix, int moduleDots)
{
    if (matrix.isEmpty() || moduleDots <= 0)
        return {};
    // Each module is a moduleDots square, with kQuietModules white modules on every side: side =
    // (size + 2·kQuietModules) · moduleDots.
    const int side = (matrix.size + 2 * kQuietModules) * moduleDots;
    QImage out(side, side, QImage::Format_Grayscale8);
    out.fill(Qt::white);
    for (int y = 0; y < matrix.size; ++y) {
        for (int x = 0; x < matrix.size; ++x) {
            if (!matrix.at(x, y))
                continue;
            const int left = (x + kQuietModules) * moduleDots;
            const int top = (y + kQuietModules) * moduleDots;
            for (int dy = 0; dy < moduleDots; ++dy) {
                uchar *row = out.scanLine(top + dy);
                std::fill(row + left, row + left + moduleDots, uchar(0));
            }
        }
    }
    return out;
}

} // namespace reports::qr
