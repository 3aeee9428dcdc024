#include "base/JsonNumber.h"

#include <cmath>

std::optional<qint64> jsonWholeNumber(const QJsonValue& value, qint64 lowest, qint64 highest)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Compared as doubles first; the bounds are exact for every range this program uses (below 2^53).
    if (!std::isfinite(number) || number != std::floor(number) || number < static_cast<double>(lowest) ||
        number > static_cast<double>(highest))
        return std::nullopt;
    return static_cast<qint64>(number);
}
