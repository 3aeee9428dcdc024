#pragma once

#include <QString>
#include <QtGlobal>

// Lot counts and volumes that come from outside (callback datagrams, order
// records) are clamped where they are decoded, so that every sum, difference
// and negation the books and grids make of them stays defined.
namespace LotCount {

// Far beyond any real order or position, and small enough that sums of a
// few thousand such counts, their differences and negations fit in 64 bits
// and two of them still fit in an int.
constexpr qint64 kMaxLots = 1000000000;

constexpr qint64 clamp(qint64 lots)
{
    return lots < 0 ? 0 : (lots > kMaxLots ? kMaxLots : lots);
}

// A volume field's text: a whole number (or a number that is too large or
// negative) comes back clamped to 0..kMaxLots; any other text is returned as it
// was (it reads as 0 wherever a number is read).
QString clampText(const QString& text);

} // namespace LotCount
