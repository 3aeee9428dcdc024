/*
 * Turns refusal codes and failed checks into the texts of the status line and the warning box.
 * Library results go through statusText, which joins the worker's message with reasonOf; codes
 * that the ticket explains go through ticketStatusText and ticketBoxText, which add the order's
 * own figures. An empty text means that this function has nothing to say for the code, and callers
 * rely on that. The functions keep no state.
 */
#include "trading/OrderRefusal.h"

namespace OrderRefusal {

namespace {

// As every price in the ticket's messages: general format, 6 significant digits.
QString number(double value)
{
    // 3512.50 becomes "3512.5", while 1234567 no longer fits six digits and becomes "1.23457e+06".
    return QString::number(value, 'g', 6);
}

QString line(const QString& head, const QString& reason)
{
    // Both texts go in through one arg() call, so a "%2" inside the head is not taken for the
    // place of the reason.
    return reason.isEmpty() ? head : QStringLiteral("%1（%2）").arg(head, reason);
}

QString codeHead(int result)
{
    return QStringLiteral("下单失败，错误码: %1").arg(result);
}

// "rb2510 " before a reason that is about the contract's order; nothing when there is no contract.
QString contractPrefix(const QString& contract)
{
    return contract.isEmpty() ? QString() : contract + QLatin1Char(' ');
}

QString volumeOverLimit(const TicketOrder& order)
{
    QString text = QStringLiteral("手数 %1 超过单笔上限").arg(order.volume);
    if (order.maxVolume)
        text += QStringLiteral(" %1").arg(*order.maxVolume);
    return text;
}

} // namespace

bool ticketShowsBox(int result)
{
    return result == -100 || result == -101 || result == -102;
}

bool ticketExplains(int result)
{
    // Built on ticketShowsBox, so a code that gets a box is also one that the ticket explains;
    // -107 is explained by the line alone.
    return ticketShowsBox(result) || result == -107;
}

bool concernsConnection(int result)
{
    return result == -103 || result == -104;
}

QString reasonOf(int result, bool tradingTime)
{
    if (result == 0 || ticketExplains(result))
        return QString();
    // Has to stand before the switch, which would otherwise blame the front for -103 and -104
    // while the market is closed.
    if (concernsConnection(result) && !tradingTime)
        return QStringLiteral("非交易时间");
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
    case -108:
        return QStringLiteral("报单参数无效");
    default:
        return QStringLiteral("未知错误");
    }
}

QString statusText(int result, const QString& message, bool tradingTime)
{
    const QString head = codeHead(result);
    // TradeWorker::finishOrder sends the head itself as the message of a refused order, so an
    // equal message adds nothing and is dropped; the two wordings must stay the same. For -106 the
    // reason is then "资金不足". For -1 reasonOf is empty and the message "DLL未加载" becomes the reason.
    // Where both exist, they are joined by a comma.
    QString reason = reasonOf(result, tradingTime);
    // The worker names some causes itself ("DLL未加载"); they are the reason then.
    if (!message.isEmpty() && message != head)
        reason = reason.isEmpty() ? message : message + QStringLiteral("，") + reason;
    return line(head, reason);
}

QString ticketBoxText(int result, const TicketOrder& order)
{
    switch (result) {
    case -100:
        return order.contract + QStringLiteral("报单价格精度") + number(order.price) +
               QStringLiteral(" 不符合最小变动价位") + number(order.tick);
    case -101:
        // The limit is the one thing the trader needs to try again.
        if (order.maxVolume)
            return order.contract + QStringLiteral("报单失败，") + volumeOverLimit(order);
        return order.contract + QStringLiteral("报单失败，委托手数") + QString::number(order.volume) +
               QStringLiteral(" 超过限制");
    case -102:
        return QStringLiteral("报单失败，没有该上市合约") + order.contract;
    default:
        return QString();
    }
}

QString ticketStatusText(int result, const TicketOrder& order)
{
    switch (result) {
    case -100:
        return line(
            codeHead(result),
            contractPrefix(order.contract) +
                QStringLiteral("价格 %1 不是最小变动价位 %2 的整数倍").arg(number(order.price), number(order.tick)));
    case -101:
        return line(codeHead(result), contractPrefix(order.contract) + volumeOverLimit(order));
    case -102:
        return line(codeHead(result), QStringLiteral("没有该上市合约 ") + order.contract);
    case -107: {
        QString reason =
            contractPrefix(order.contract) + QStringLiteral("价格 %1 超出涨跌停板").arg(number(order.price));
        // The band is added when both limits are known; with one of them missing the line ends
        // after the price.
        if (!order.lowerLimit.isEmpty() && !order.upperLimit.isEmpty())
            reason += QStringLiteral(" %1 - %2").arg(order.lowerLimit, order.upperLimit);
        return line(codeHead(result), reason);
    }
    default:
        return QString();
    }
}

// value is the lots for BadVolume and the price for BadPrice; the other checks ignore it.
QString checkBoxText(Check check, const QString& contract, double value)
{
    Q_UNUSED(contract);
    switch (check) {
    case Check::NoTradeWorker:
        return QString();
    case Check::EmptyContract:
        return QStringLiteral("合约不能为空");
    case Check::BadVolume:
        // The lots arrive as a double and are cut to a whole number, so -1.0 reads "-1".
        return QStringLiteral("手数无效：") + QString::number(static_cast<qint64>(value));
    case Check::BadPrice:
        return QStringLiteral("价格无效：") + number(value);
    }
    return QString();
}

QString checkStatusText(Check check, const QString& contract, double value)
{
    const QString head = QStringLiteral("下单失败");
    switch (check) {
    case Check::NoTradeWorker:
        return line(head, QStringLiteral("交易接口未就绪"));
    case Check::EmptyContract:
        // The reason is taken from the box text, so that box and line cannot differ.
        return line(head, checkBoxText(check, contract, value));
    case Check::BadVolume:
    case Check::BadPrice:
        return line(head, contractPrefix(contract) + checkBoxText(check, contract, value));
    }
    return QString();
}

} // namespace OrderRefusal
