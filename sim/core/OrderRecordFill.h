#pragma once

#include "base/capi/mt5RtnOrder.h"

#include <QJsonObject>

// Fills the 852-byte order record of the order query from the front's JSON
// record of an order (docs/protocol.md). Bytes the panel does not read stay 0.
class OrderRecordFill {
public:
    static mt5RtnOrder fromJson(const QJsonObject& order);
};
