#pragma once

#include <QString>

// The direction and offset words every grid, message and ticket shows, written
// once. A caller that meets a code it does not know decides what to show.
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

} // namespace TradeWords
