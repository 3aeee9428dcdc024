#pragma once

#include "base/RecordKeys.h"

// Keys of the account record that accountCalculator sends to the account
// panel and the ticket.
namespace AccountKey {
inline const QString staticEquity = QStringLiteral("staticEquity");
inline const QString closeProfit = QStringLiteral("closeProfit");
inline const QString& closeProfitByTrade = RecordKey::closeProfitByTrade;
inline const QString& positionProfit = RecordKey::positionProfit;
inline const QString& floatProfit = RecordKey::floatProfit;
inline const QString dynamicEquity = QStringLiteral("dynamicEquity");
inline const QString& margin = RecordKey::margin;
inline const QString marketEquity = QStringLiteral("marketEquity");
inline const QString available = QStringLiteral("available");
inline const QString riskRate = QStringLiteral("riskRate");
inline const QString frozenMargin = QStringLiteral("frozenMargin");
inline const QString commission = QStringLiteral("commission");
} // namespace AccountKey
