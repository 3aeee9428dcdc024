#pragma once

#include <QDateTime>
#include <QString>

// The trading day a moment belongs to, as "yyyyMMdd". The night session
// (from 18:00) counts to the next working day, Friday night and the small
// hours of Saturday to Monday; a weekend day counts to the Monday after.
// Exchange holidays are not known to the simulation.
class TradingDay {
public:
    static QString of(const QDateTime& moment);
};
