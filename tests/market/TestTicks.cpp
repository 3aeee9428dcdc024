/*
 * Fills a zeroed fixed-layout tick with consistent figures, writing its text fields through
 * setText, so a test need only change the fields it is about.
 */
#include "TestTicks.h"

#include <algorithm>
#include <cstring>

void TestTicks::setText(char* field, int width, const QByteArray& bytes)
{
    std::memset(field, 0, static_cast<size_t>(width));
    // Bytes beyond the width are cut; a text as long as the field fills it with no room for a NUL.
    std::memcpy(field, bytes.constData(), static_cast<size_t>(std::min(width, static_cast<int>(bytes.size()))));
}

MarketTick TestTicks::make(const QByteArray& contract, double lastPrice, int volume)
{
    MarketTick tick;
    std::memset(&tick, 0, sizeof tick);
    setText(tick.instrumentId, sizeof tick.instrumentId, contract);
    setText(tick.exchangeId, sizeof tick.exchangeId, "SHFE");
    setText(tick.updateTime, sizeof tick.updateTime, "09:30:01");
    tick.lastPrice = lastPrice;
    tick.preSettlementPrice = lastPrice;
    tick.preClosePrice = lastPrice;
    tick.openPrice = lastPrice;
    tick.highestPrice = lastPrice;
    tick.lowestPrice = lastPrice;
    tick.upperLimitPrice = lastPrice * 1.1;
    tick.lowerLimitPrice = lastPrice * 0.9;
    tick.volume = volume;
    tick.openInterest = 1000;
    tick.preOpenInterest = 1000;
    // At a last price of 3500 this gives bid 3499 for 5 and ask 3501 for 7.
    tick.levels[0] = {lastPrice - 1, 5, lastPrice + 1, 7};
    return tick;
}
