#pragma once

#include <QMap>
#include <QString>
#include <QtGlobal>

// One contract-and-direction position folded from its per-trade details.
// Lives beside the catalogue because the catalogue keeps a published copy of the summaries.
// Lots are 64-bit: sums of details of up to 2147483647 lots each, their
// differences and negations stay defined.
struct PositionSummary {
    qint64 totalVolume = 0;
    qint64 oldVolume = 0;
    qint64 todayVolume = 0;
    double avgOpenPrice = 0.0;
    double avgPositionPrice = 0.0;
    double floatProfit = 0.0;
    double positionProfit = 0.0;
    double margin = 0.0;
    QString hedgeFlag;
};

// Keyed "contract_direction" ("rb2510_买"), as the summary grid keys its own map.
using PositionSummaryMap = QMap<QString, PositionSummary>;
