#pragma once

#include "sim/core/SimMarket.h"

#include <QByteArray>
#include <QString>

// Writes the market-data front's tick event (docs/protocol.md) as one JSON
// line straight from the quote, with the fields of SimMarket::tickJson: a
// whole market is hundreds of ticks a step, and building a QJsonObject for
// each costs more than the rest of the step. Doubles are written in their
// shortest form that reads back to the same bits; a value that is not finite
// is written as null, as QJsonDocument does.
class TickEventWriter {
public:
    // Appends {"event":"tick","tick":{...}} and a newline to out.
    static void append(QByteArray& out, const SimQuote& quote, const QString& tradingDay);
    static void appendString(QByteArray& out, const QString& text);
    static void appendDouble(QByteArray& out, double value);
};
