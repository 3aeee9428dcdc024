/*
 * Texts that fit 64 bits are clamped as integers, the rest are judged as doubles, and a text
 * already in range comes back unchanged.
 */
#include "base/LotCount.h"

#include <cmath>

namespace LotCount {

QString clampText(const QString& text)
{
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok, 10);
    if (ok) {
        const qint64 clamped = clamp(whole);
        return clamped == whole ? text : QString::number(clamped);
    }
    // Beyond 64 bits, or with a fraction or an exponent.
    const double number = text.toDouble(&ok);
    if (!ok || std::isnan(number))
        return text;
    if (number < 0)
        return QStringLiteral("0");
    // "1e10" gives "1000000000", while "2.5" stays "2.5".
    if (number > static_cast<double>(kMaxLots))
        return QString::number(kMaxLots);
    return text;
}

} // namespace LotCount
