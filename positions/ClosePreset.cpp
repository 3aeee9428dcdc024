#include "positions/ClosePreset.h"

ClosePreset ClosePreset::forExchange(const QString& exchange, int todayVolume, int oldVolume, int rowVolume)
{
    if (exchange == QLatin1String("SHFE") || exchange == QLatin1String("INE")) {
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
