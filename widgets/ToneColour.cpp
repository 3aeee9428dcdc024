#include "widgets/ToneColour.h"

#include "widgets/ThemeColours.h"

QColor toneColour(PriceTone tone)
{
    switch (tone) {
    case PriceTone::Up:
        return ThemeColours::colour(ThemeColour::Up);
    case PriceTone::Down:
        return ThemeColours::colour(ThemeColour::Down);
    case PriceTone::Stale:
        return ThemeColours::colour(ThemeColour::Stale);
    case PriceTone::Normal:
        break;
    }
    return ThemeColours::colour(ThemeColour::Text);
}
