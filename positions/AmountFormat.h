#pragma once

#include <QString>

// Number texts of the position grids and the account panel.

// Fixed notation with the given decimals, written the Chinese way: "," between
// groups of three digits (-1234567.8 with 0 decimals gives "-1,234,568").
// A value that rounds to zero never shows a minus sign.
QString amountText(double value, int decimals);

// Fixed notation without digit groups, for prices ("3506.0").
QString plainFixedText(double value, int decimals);

// The shortest fixed-notation text that reads back as the same double. Used for
// the numbers written into position records: they are summed again downstream,
// so they must not lose digits (a profit of 1234567 stays 1234567).
QString recordNumberText(double value);

// Sign (-1, 0, 1) of the value as it is shown with the given decimals, so that a
// cell reading "0" is never coloured as a loss or a gain.
int shownSign(double value, int decimals);
