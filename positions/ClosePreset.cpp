#include "positions/ClosePreset.h"

namespace {
bool tellsTodayApart(const QString& exchange)
{
    return exchange == QLatin1String("SHFE") || exchange == QLatin1String("INE");
}
} // namespace

bool ClosePreset::splitsCloseToday(const QString& exchange)
{
    return tellsTodayApart(exchange);
}

ClosePreset ClosePreset::forExchange(const QString& exchange, int todayVolume, int oldVolume, int rowVolume)
{
    if (tellsTodayApart(exchange)) {
        if (todayVolume > 0 && oldVolume == 0)
            return {todayVolume, 2, true, false};
        if (todayVolume > 0 && oldVolume > 0)
            return {oldVolume, 1, true, true};
        if (todayVolume == 0 && oldVolume > 0)
            return {oldVolume, 1, false, true};
        return {rowVolume, 0, true, true};
    }
    if (exchange == QLatin1String("DCE") || exchange == QLatin1String("CZCE") || exchange == QLatin1String("CFFEX") ||
        exchange == QLatin1String("GFEX"))
        return {rowVolume, 1, false, true};
    return {rowVolume, 0, true, true};
}

bool ClosePreset::closeTodayAllowed(const QString& exchange, int todayVolume, int /*oldVolume*/)
{
    return tellsTodayApart(exchange) && todayVolume > 0;
}

bool ClosePreset::closeAllowed(const QString& exchange, int todayVolume, int oldVolume)
{
    return closableVolume(exchange, 1, todayVolume, oldVolume) > 0;
}

int ClosePreset::closableVolume(const QString& exchange, int offsetMode, int todayVolume, int oldVolume)
{
    if (offsetMode == 2)
        return tellsTodayApart(exchange) ? todayVolume : 0;
    if (offsetMode == 1)
        return tellsTodayApart(exchange) ? oldVolume : todayVolume + oldVolume;
    return 0;
}
