#pragma once

#include "base/RecordKeys.h"

// Keys of the position-detail record: those an "OnRspQryInvestorPositionDetail"
// datagram gives, and the two floating profits the detail book adds.
namespace DetailKey {
inline const QString& InstrumentID = RecordKey::InstrumentID;
inline const QString& ExchangeID = RecordKey::ExchangeID;
inline const QString& Direction = RecordKey::Direction;
inline const QString& HedgeFlag = RecordKey::HedgeFlag;
inline const QString& TradeID = RecordKey::TradeID;
inline const QString& Volume = RecordKey::Volume;
inline const QString& margin = RecordKey::margin;
inline const QString& closeProfitByTrade = RecordKey::closeProfitByTrade;
inline const QString OpenTime = QStringLiteral("OpenTime");
inline const QString OpenPrice = QStringLiteral("OpenPrice");
inline const QString PositionType = QStringLiteral("PositionType");
inline const QString PositionProfit = QStringLiteral("PositionProfit");
inline const QString closeProfitByDate = QStringLiteral("closeProfitByDate");
inline const QString marginRateByMoney = QStringLiteral("marginRateByMoney");
inline const QString marginRateByVolume = QStringLiteral("marginRateByVolume");
inline const QString settlementPrice = QStringLiteral("settlementPrice");

// Added by the detail book from the latest prices.
inline const QString& floatProfit = RecordKey::floatProfit;
inline const QString& positionProfit = RecordKey::positionProfit;
} // namespace DetailKey
