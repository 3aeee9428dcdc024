#pragma once

#include <QString>

// How the order and trade grids read the numbers of a record.
namespace OrderCells {

// Lots as a whole number; empty or malformed text reads as 0.
int volumeNumber(const QString& text);
// A price; text that is not a finite number reads as 0.
double priceNumber(const QString& text);

} // namespace OrderCells
