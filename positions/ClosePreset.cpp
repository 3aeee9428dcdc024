/*
 * Looks up the exchange's rules afresh on each call and weighs today's lots against older ones to
 * suggest a closing volume and offset, or to tell how many lots an offset can take.
 */
#include "positions/ClosePreset.h"

#include "base/ExchangeRules.h"

ClosePreset ClosePreset::forExchange(const QString& exchange, int todayVolume, int oldVolume, int rowVolume)
{
    const ExchangeRules& rules = ExchangeRules::of(exchange);
    if (rules.tellsTodayApart) {
        if (todayVolume > 0 && oldVolume == 0)
            return {todayVolume, 2, true, false};
        // With 3 lots of today and 5 older ones this suggests 5 lots at offset 1, leaving the 3
        // for a separate close at offset 2.
        if (todayVolume > 0 && oldVolume > 0)
            return {oldVolume, 1, true, true};
        if (todayVolume == 0 && oldVolume > 0)
            return {oldVolume, 1, false, true};
        return {rowVolume, 0, true, true};
    }
    if (rules.known)
        return {rowVolume, 1, false, true};
    return {rowVolume, 0, true, true};
}

bool ClosePreset::closeTodayAllowed(const QString& exchange, int todayVolume, int /*oldVolume*/)
{
    return ExchangeRules::of(exchange).tellsTodayApart && todayVolume > 0;
}

bool ClosePreset::closeAllowed(const QString& exchange, int todayVolume, int oldVolume)
{
    return closableVolume(exchange, 1, todayVolume, oldVolume) > 0;
}

int ClosePreset::closableVolume(const QString& exchange, int offsetMode, int todayVolume, int oldVolume)
{
    const bool apart = ExchangeRules::of(exchange).tellsTodayApart;
    if (offsetMode == 2)
        return apart ? todayVolume : 0;
    if (offsetMode == 1)
        return apart ? oldVolume : todayVolume + oldVolume;
    return 0;
}
