/*
 * Maps the result codes of the order functions to a short reason and joins it to the worker's
 * message. An empty reason means that the code is explained elsewhere.
 */
#include "trading/OrderRefusal.h"

namespace OrderRefusal {

bool ticketExplains(int result)
{
    return result == -100 || result == -101 || result == -102;
}

QString reasonOf(int result)
{
    if (result == 0 || ticketExplains(result))
        return QString();
    switch (result) {
    case -1:
    case -2:
        // The worker's own message ("DLL未加载", "获取下单函数失败") says it already.
        return QString();
    case -103:
        return QStringLiteral("交易未登录，交易前置可能已断开");
    case -104:
        return QStringLiteral("交易前置无应答");
    case -105:
        return QStringLiteral("可平手数不足");
    case -106:
        return QStringLiteral("资金不足");
    case -107:
        return QStringLiteral("报单价格超出涨跌停板");
    case -108:
        return QStringLiteral("报单参数无效");
    default:
        return QStringLiteral("未知错误");
    }
}

QString statusText(int result, const QString& message)
{
    const QString reason = reasonOf(result);
    // Both texts go into one arg() call, so a "%2" inside the message stays text. For -106,
    // "下单失败，错误码: -106" becomes "下单失败，错误码: -106（资金不足）".
    return reason.isEmpty() ? message : QStringLiteral("%1（%2）").arg(message, reason);
}

} // namespace OrderRefusal
