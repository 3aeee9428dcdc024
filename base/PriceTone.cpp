#include "base/PriceTone.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
bool isRealPrice(double v)
{
    // The libraries mark a missing price with the largest double.
    return std::isfinite(v) && v > 0.0 && v < DBL_MAX / 2;
}
} // namespace

PriceTone priceTone(double price, double reference, bool stale)
{
    if (stale)
        return PriceTone::Stale;
    if (!isRealPrice(price) || !isRealPrice(reference))
        return PriceTone::Normal;
    // Prices arrive as decimal texts: two texts of the same price may differ in the last bit.
    const double tolerance = 1e-9 * std::max(1.0, std::abs(reference));
    if (price > reference + tolerance)
        return PriceTone::Up;
    if (price < reference - tolerance)
        return PriceTone::Down;
    return PriceTone::Normal;
}

PriceTone signTone(double value, bool stale)
{
    if (stale)
        return PriceTone::Stale;
    if (!std::isfinite(value) || std::abs(value) < 1e-12)
        return PriceTone::Normal;
    return value > 0 ? PriceTone::Up : PriceTone::Down;
}
