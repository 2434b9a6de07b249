/*
 * Returns a copy of a font with its pixel size and weight set.
 */
#include "Fonts.h"

QFont makeFont(QFont font, int pixels, bool bold)
{
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}
