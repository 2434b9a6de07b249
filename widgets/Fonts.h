#pragma once

#include <QFont>

// The font at a size in pixels, bold or not. The windows keep the pixel sizes they were drawn
// with, so their texts fill the same room whatever the screen's resolution. A family name
// converts to a font of that family.
QFont makeFont(QFont font, int pixels, bool bold = false);
