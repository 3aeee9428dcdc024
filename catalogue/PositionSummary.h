#pragma once

#include <QMap>
#include <QString>

// One contract-and-direction position folded from its per-trade details.
// Lives beside the catalogue because the catalogue keeps a published copy of the summaries.
struct PositionSummary {
    int totalVolume = 0;
    int oldVolume = 0;
    int todayVolume = 0;
    double avgOpenPrice = 0.0;
    double avgPositionPrice = 0.0;
    double floatProfit = 0.0;
    double positionProfit = 0.0;
    double margin = 0.0;
    QString hedgeFlag;
};

// Keyed "contract_direction" ("rb2510_买"), as the summary grid keys its own map.
using PositionSummaryMap = QMap<QString, PositionSummary>;
