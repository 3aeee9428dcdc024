#pragma once

#include "base/capi/MarketTick.h"

#include <QByteArray>
#include <QStringList>

// The contracts of the market tests, from the test contract list: rb2510
// (tick 1), au2512 (tick 0.02), IF2509 (tick 0.2), T2512 (tick 0.005), with the
// rb main row naming product rb.
inline QStringList marketContracts()
{
    return {QStringLiteral("rb9999"), QStringLiteral("rb2510"), QStringLiteral("au2512"), QStringLiteral("IF2509"),
            QStringLiteral("T2512")};
}

// Ticks for the tests: a zeroed record with the fields a test names.
class TestTicks {
public:
    // A plausible SHFE tick: contract, last price and cumulative volume set,
    // pre-settlement and pre-close at the last price, time 09:30:01.000.
    static MarketTick make(const QByteArray& contract, double lastPrice, int volume = 100);
    // Copies the bytes into a fixed-width text field, NUL-terminated when they fit.
    static void setText(char* field, int width, const QByteArray& bytes);
};
