/*
 * Maps a price tone to its fixed colour; Normal and any unlisted value end in black.
 */
#include "widgets/ToneColour.h"

QColor toneColour(PriceTone tone)
{
    switch (tone) {
    case PriceTone::Up:
        return QColor(255, 0, 0);
    case PriceTone::Down:
        return QColor(0, 128, 0);
    case PriceTone::Stale:
        return QColor(128, 128, 128);
    case PriceTone::Normal:
        break;
    }
    return QColor(0, 0, 0);
}
