/*
 * Undoes the sRGB curve of each channel, weighs the three into one luminance, and compares two
 * luminances whichever colour is the lighter.
 */
#include "base/ColourContrast.h"

#include <algorithm>
#include <cmath>

namespace {
double linear(unsigned int channel)
{
    const double c = channel / 255.0;
    // 10 / 255 = 0.0392 still takes the straight part.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
} // namespace

double relativeLuminance(unsigned int rgb)
{
    return 0.2126 * linear((rgb >> 16) & 0xFF) + 0.7152 * linear((rgb >> 8) & 0xFF) + 0.0722 * linear(rgb & 0xFF);
}

double contrastRatio(unsigned int foreground, unsigned int background)
{
    const double a = relativeLuminance(foreground);
    const double b = relativeLuminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
