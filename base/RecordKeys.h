#pragma once

#include <QString>

// Keys that several kinds of record share (orders, fills, position details,
// the account). Each kind's own header names them again under its namespace;
// a key is spelt here once, so a misspelt key does not compile.
//
// Made once from static data: a lookup or an insert copies no characters and
// allocates nothing. Namespace-scope code that runs before main() must bind
// references to these, never copy them, since their order of construction
// against other files' statics is not fixed.
namespace RecordKey {
inline const QString InstrumentID = QStringLiteral("InstrumentID");
inline const QString ExchangeID = QStringLiteral("ExchangeID");
inline const QString Direction = QStringLiteral("Direction");
inline const QString Offset = QStringLiteral("Offset");
inline const QString HedgeFlag = QStringLiteral("HedgeFlag");
inline const QString OrderRef = QStringLiteral("OrderRef");
inline const QString OrderSysID = QStringLiteral("OrderSysID");
inline const QString InsertTime = QStringLiteral("InsertTime");
inline const QString TradeID = QStringLiteral("TradeID");
inline const QString Volume = QStringLiteral("Volume");
inline const QString margin = QStringLiteral("margin");
inline const QString closeProfitByTrade = QStringLiteral("closeProfitByTrade");
inline const QString positionProfit = QStringLiteral("positionProfit");
inline const QString floatProfit = QStringLiteral("floatProfit");
} // namespace RecordKey
