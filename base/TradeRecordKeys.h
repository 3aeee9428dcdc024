#pragma once

#include "base/RecordKeys.h"

// Keys of the trade (fill) record that an "OnRtnTrade" datagram gives.
namespace TradeKey {
inline const QString& InstrumentID = RecordKey::InstrumentID;
inline const QString& ExchangeID = RecordKey::ExchangeID;
inline const QString& OrderRef = RecordKey::OrderRef;
inline const QString& OrderSysID = RecordKey::OrderSysID;
inline const QString& Direction = RecordKey::Direction;
inline const QString& Offset = RecordKey::Offset;
inline const QString& TradeID = RecordKey::TradeID;
inline const QString& Volume = RecordKey::Volume;
// A fill without a trade time shows the order's insert time.
inline const QString& InsertTime = RecordKey::InsertTime;
inline const QString Price = QStringLiteral("Price");
inline const QString TradeTime = QStringLiteral("TradeTime");
} // namespace TradeKey
