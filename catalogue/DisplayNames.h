#pragma once

#include <QString>

// Chinese names of exchanges, order directions and contracts. The tables are
// fixed, built once on first use and read from any thread; every lookup is
// exact and case-sensitive.

// Code-unit index of the first Unicode decimal digit (any script, also outside
// the basic plane), -1 when the text has none.
int firstDecimalDigitIndex(const QString& text);

// "SHFE" -> "上期所" ...; a Chinese exchange name maps to itself; anything else unchanged.
QString exchangeNameOfCode(const QString& code);
// Chinese name of the exchange the catalogue gives for the contract; empty for an unknown contract.
QString exchangeDisplayName(const QString& contract);
// "买" for buy codes and words ("0", "2", "Buy", "买", "多"), "卖" for everything else.
QString directionText(const QString& code);
// Name of the code's product (the part before the first digit), or that part itself.
QString productChineseName(const QString& code);
// Pinyin initials of a product's name ("rb" -> "lwg"); empty for a product the table lacks.
QString productInitials(const QString& product);
// Product name followed by the code's part from its first digit on (rb2510 -> 螺纹钢2510).
QString contractDisplayName(const QString& code);
