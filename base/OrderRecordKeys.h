#pragma once

#include "base/RecordKeys.h"

// Keys of the order record: the one an "OnRtnOrder" datagram gives, the one an
// order query's mt5RtnOrder gives (its exchange, front and session keys are
// spelt differently, as the library's record has them) and the working-orders
// row that the order history hands over.
namespace OrderKey {
inline const QString& InstrumentID = RecordKey::InstrumentID;
inline const QString& ExchangeID = RecordKey::ExchangeID;
inline const QString& OrderRef = RecordKey::OrderRef;
inline const QString& OrderSysID = RecordKey::OrderSysID;
inline const QString& Direction = RecordKey::Direction;
inline const QString& Offset = RecordKey::Offset;
inline const QString& HedgeFlag = RecordKey::HedgeFlag;
inline const QString& InsertTime = RecordKey::InsertTime;
inline const QString OrderStatus = QStringLiteral("OrderStatus");
inline const QString StatusMsg = QStringLiteral("StatusMsg");
inline const QString LimitPrice = QStringLiteral("LimitPrice");
inline const QString VolumeTotalOriginal = QStringLiteral("VolumeTotalOriginal");
inline const QString VolumeTraded = QStringLiteral("VolumeTraded");
inline const QString InsertDate = QStringLiteral("InsertDate");
inline const QString UpdateTime = QStringLiteral("UpdateTime");
inline const QString CancelTime = QStringLiteral("CancelTime");
inline const QString TradingPrice = QStringLiteral("TradingPrice");

// Only in the record of an order query.
inline const QString QueryExchangeId = QStringLiteral("ExchangeId");
inline const QString QueryFrontId = QStringLiteral("FrontId");
inline const QString QuerySessionId = QStringLiteral("SessionId");

// Added by the panel for the order guard's counts: the time condition of the
// order (field 12 of "OnRtnOrder", byte 108 of mt5RtnOrder): "1" immediate.
inline const QString TimeCondition = QStringLiteral("TimeCondition");
// Added by the panel for the order history's order type, with the time
// condition: the volume condition (field 14 of "OnRtnOrder", byte 118 of
// mt5RtnOrder): "1" any volume, "2" a least volume, "3" the whole volume.
inline const QString VolumeCondition = QStringLiteral("VolumeCondition");

// Only in a working-orders row: lots still waiting.
inline const QString PendingVolume = QStringLiteral("PendingVolume");
} // namespace OrderKey
