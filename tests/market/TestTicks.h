#pragma once

#include "market/MarketTick.h"

#include <QByteArray>

// Ticks for the tests: a zeroed record with the fields a test names.
class TestTicks {
public:
    // A plausible SHFE tick: contract, last price and cumulative volume set,
    // pre-settlement and pre-close at the last price, time 09:30:01.000.
    static MarketTick make(const QByteArray& contract, double lastPrice, int volume = 100);
    // Copies the bytes into a fixed-width text field, NUL-terminated when they fit.
    static void setText(char* field, int width, const QByteArray& bytes);
};
