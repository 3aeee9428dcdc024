#pragma once

#include <QString>

// Number of decimals a price with this tick needs: 0 for a tick of 1 or more,
// otherwise the decimals of the tick written without trailing zeros (0.2 -> 1, 0.0001 -> 4).
int tickDecimals(double tick);

// The price with as many decimals as the contract's tick needs (2 for a contract
// the catalogue does not know), Chinese number formatting, no group separators.
QString priceText(const QString& contract, double price);
// The same for a price that arrives as text; text that is not a finite number is returned as it came.
QString priceText(const QString& contract, const QString& price);
