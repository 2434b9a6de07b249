#pragma once

#include "ReportData.h"
#include "ReportTemplate.h"
#include "TicketPrinterSettings.h"

#include <QByteArray>
#include <QImage>
#include <QLocale>
#include <QString>

// A ticket as the commands of an ESC/POS thermal printer: the designed ticket laid out in the
// printer's columns, one line per row of objects of each band, with bold, double height and
// centring where the design has them, the logo as a raster image on top, QR codes centred on
// lines of their own, and a cut at the end.
// Paper is endless: the page header prints once, never again after a page break.
namespace reports::escpos {

// Command bytes the printer understands, shared with whoever reads them back.
inline constexpr char ESC = 0x1b;
inline constexpr char GS = 0x1d;
// ESC ! bits.
inline constexpr int kBold = 0x08;
inline constexpr int kDoubleHeight = 0x10;

// The ticket of the template filled with data, for the paper and code page of settings. A null
// logo prints no image.
QByteArray ticket(const ReportTemplate &layout, const ReportData &data,
                  const TicketPrinterSettings &settings, const QImage &logo,
                  const QLocale &locale = QLocale());

// A QR code of text at most maxDots wide: the printer's own QR command (model 2, error
// correction M), or a raster image when settings say the printer lacks it. Empty when the text
// does not fit in a QR code.
QByteArray qrCode(const QByteArray &text, int maxDots, const TicketPrinterSettings &settings);

// Opens the cash drawer on the printer's first drawer connector.
QByteArray drawerPulse();

// The printer's number for a code page name of TicketPrinterSettings::paginasDeCodigos() (ESC t n),
// or -1 for an unknown name.
int codePageNumber(const QString &codePage);

// Text in the code page; a character the page lacks prints as "?", a control character as a blank.
QByteArray encode(const QString &text, const QString &codePage);

// The logo as a raster image command, scaled down to fit maxDots wide and maxDots / 2 high.
QByteArray raster(const QImage &image, int maxDots);

} // namespace reports::escpos
