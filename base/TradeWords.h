#pragma once

#include <QString>

// The direction, offset and order-type words every grid, message and ticket
// shows, written once. A caller that meets a code it does not know decides what to show.
namespace TradeWords {

QString buy();            // 买, the side of a row
QString sell();           // 卖
QString buyOrder();       // 买入, the side of an order being placed or reported
QString sellOrder();      // 卖出
QString open();           // 开仓
QString close();          // 平仓
QString closeToday();     // 平今
QString closeYesterday(); // 平昨

// "0" 买, "1" 卖; any other code gives `unknown`, or shows as it came.
QString directionOfCode(const QString& code, const QString& unknown);
QString directionOfCode(const QString& code);
// "0" 开仓, "1" 平仓, "3" 平今, "4" 平昨; any other code gives `unknown`, or
// shows as it came.
QString offsetOfCode(const QString& code, const QString& unknown);
QString offsetOfCode(const QString& code);

// The order type an order record's time and volume conditions make: "3" (the
// day) 普通; "1" (immediate) with volume "1" (any) or "2" (a least volume)
// FAK, with "3" (the whole volume) FOK. Any other pair, a missing condition
// included, gives an empty text: the record does not say.
QString orderTypeOfConditions(const QString& timeCondition, const QString& volumeCondition);

} // namespace TradeWords
