#pragma once

#include "base/capi/MarketTick.h"

#include <QJsonObject>

#include <cstdint>

// Fills the 576-byte tick record from the front's JSON tick
// (docs/protocol.md). Bytes the panel does not read stay 0, except the
// trading day at the head of the record, where the broker's API keeps it.
class TickRecordFill {
public:
    static MarketTick fromJson(const QJsonObject& tick);
    // The day's volume into the record's 32 bits, kept inside them.
    static std::int32_t volumeOf(double volume);
};
