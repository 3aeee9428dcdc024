/*
 * Turns the JSON object of a tick into the fixed binary record, looking each field up by its key,
 * so the order of the keys does not matter. The record starts as zeros and bad input is not
 * reported: a value that is missing or of the wrong type becomes 0 or an empty text.
 */
#include "sim/core/TickRecordFill.h"

#include "sim/core/GbkText.h"

#include <QJsonArray>

#include <cstring>
#include <limits>

std::int32_t TickRecordFill::volumeOf(double volume)
{
    // Outside the range (or NaN) the cast alone is undefined.
    if (!(volume > -2147483648.0))
        return std::numeric_limits<std::int32_t>::min();
    // A volume of 3000000000 is held at 2147483647, while NaN fails the comparison above and gives
    // the minimum.
    if (volume > 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(volume);
}

MarketTick TickRecordFill::fromJson(const QJsonObject& t)
{
    MarketTick tick;
    std::memset(&tick, 0, sizeof tick);
    // The null that TickEventWriter writes for a value that is not finite also reads as 0 here.
    auto num = [&t](const char* key) { return t.value(QLatin1String(key)).toDouble(); };
    GbkText::copyTo(tick.reserved0, 9, t.value(QStringLiteral("tradingDay")).toString());
    GbkText::copyTo(tick.exchangeId, sizeof tick.exchangeId, t.value(QStringLiteral("exchange")).toString());
    tick.lastPrice = num("last");
    tick.preSettlementPrice = num("preSettlement");
    tick.preClosePrice = num("preClose");
    tick.preOpenInterest = num("preOpenInterest");
    tick.openPrice = num("open");
    tick.highestPrice = num("high");
    tick.lowestPrice = num("low");
    tick.volume = volumeOf(num("volume"));
    tick.turnover = num("turnover");
    tick.openInterest = num("openInterest");
    tick.upperLimitPrice = num("upperLimit");
    tick.lowerLimitPrice = num("lowerLimit");
    GbkText::copyTo(tick.updateTime, sizeof tick.updateTime, t.value(QStringLiteral("updateTime")).toString());
    tick.updateMillisec = t.value(QStringLiteral("updateMillisec")).toInt();
    const QJsonArray bids = t.value(QStringLiteral("bids")).toArray();
    const QJsonArray asks = t.value(QStringLiteral("asks")).toArray();
    for (int k = 0; k < 5; ++k) {
        // Past the end, at() gives an undefined value and toArray() an empty array, so a short or
        // missing book leaves zeros in its levels.
        const QJsonArray bid = bids.at(k).toArray();
        const QJsonArray ask = asks.at(k).toArray();
        tick.levels[k].bidPrice = bid.at(0).toDouble();
        tick.levels[k].bidVolume = bid.at(1).toDouble();
        tick.levels[k].askPrice = ask.at(0).toDouble();
        tick.levels[k].askVolume = ask.at(1).toDouble();
    }
    GbkText::copyTo(tick.instrumentId, sizeof tick.instrumentId, t.value(QStringLiteral("instrument")).toString());
    return tick;
}
