#pragma once

#include <QLatin1String>
#include <QString>
#include <QtGlobal>

// Number texts with exactly the characters of Qt's own formatting, built from
// scaled integers. Qt converts a double exactly, at about a microsecond a
// number; the market thread formats three dozen numbers per tick.
//
// The fast path takes a value only where its result is certain to be Qt's: a
// finite value whose scaled magnitude is below 1e15, with 0 to 9 decimals,
// whose scaled fraction is not within the product's rounding error of one half
// (there the exact binary value decides), and that does not round to a zero of
// a negative value (whether that prints "-0" is Qt's to say). Everything else is
// formatted by Qt itself.
class DecimalText {
public:
    // QString::number(value, 'f', decimals).
    static QString fixed(double value, int decimals);
    // The same text between `prefix` and `suffix`, in one allocation.
    static QString fixed(double value, int decimals, QLatin1String prefix, QLatin1String suffix = QLatin1String());
    // QLocale(QLocale::Chinese, QLocale::China).toString(value, 'f', 0): digit
    // groups of three, separated by commas.
    static QString grouped(double value);
    // QString::number(value); the texts of 0 to 999 are made once and shared.
    static QString integer(qint64 value);
};
