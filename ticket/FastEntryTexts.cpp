/*
 * Formats positions and orders as short display lines from the values passed in and keeps no
 * state. positionLine() joins a long and a short half made by sideText(), and sentLine() joins the
 * orderText() of each order, so an order reads the same in a batch as alone. A negative count of
 * decimals is treated as zero.
 */
#include "ticket/FastEntryTexts.h"

#include "base/ExchangeRules.h"
#include "base/TradeWords.h"
#include "positions/AmountFormat.h"

#include <QStringList>

namespace FastEntryTexts {

namespace {

QString sideText(const PositionSummaryMap& snapshot, const QString& contract, bool longSide, int decimals)
{
    const QString word = longSide ? QStringLiteral("多") : QStringLiteral("空");
    // Snapshot keys are the contract, an underscore and the buy or sell word, so the long side is
    // found under the buy word.
    const auto it =
        snapshot.constFind(contract + QLatin1Char('_') + (longSide ? TradeWords::buy() : TradeWords::sell()));
    // An entry with no lots left reads the same as a missing one, without an average price or
    // profit.
    if (it == snapshot.constEnd() || it->todayVolume + it->oldVolume <= 0)
        return word + QStringLiteral(" 0");
    // The plus is added here for gains only, so a profit of 0 has no sign.
    const QString profit = (it->floatProfit > 0 ? QStringLiteral("+") : QString()) + amountText(it->floatProfit, 0);
    return QStringLiteral("%1 %2 (今%3 昨%4) 均价%5 浮盈%6")
        .arg(word)
        .arg(it->todayVolume + it->oldVolume)
        .arg(it->todayVolume)
        .arg(it->oldVolume)
        .arg(QString::number(it->avgOpenPrice, 'f', qMax(0, decimals)), profit);
}

} // namespace

QString positionLine(const PositionSummaryMap& snapshot, const QString& contract, int priceDecimals)
{
    if (contract.isEmpty())
        return QString();
    return sideText(snapshot, contract, true, priceDecimals) + QStringLiteral(" | ") +
           sideText(snapshot, contract, false, priceDecimals);
}

QString orderText(const TicketOrder& order, int priceDecimals)
{
    // Any code other than '0' reads as a sell.
    const QString side = order.buySell == '0' ? TradeWords::buyOrder() : TradeWords::sellOrder();
    QString offset = TradeWords::offsetOfCode(QString(QLatin1Char(order.openClose)));
    // Only the plain close is reworded, and only on these exchanges; elsewhere it keeps the word
    // offsetOfCode() gave.
    if (order.openClose == '1' && ExchangeRules::of(order.exchange).tellsTodayApart)
        offset = TradeWords::closeYesterday();
    QString text = QStringLiteral("%1%2 %3 %4手").arg(side, offset, order.contract).arg(order.volume);
    if (order.market)
        text += QStringLiteral(" 市价");
    else
        text += QStringLiteral(" @") + QString::number(order.price, 'f', qMax(0, priceDecimals));
    return text;
}

QString sentLine(const QVector<TicketOrder>& orders, const QVector<int>& priceDecimals)
{
    QStringList parts;
    // priceDecimals runs parallel to orders and may be shorter: with three orders and two entries,
    // the third price gets 2 decimals.
    for (int index = 0; index < orders.size(); ++index)
        parts.append(orderText(orders[index], index < priceDecimals.size() ? priceDecimals[index] : 2));
    return QStringLiteral("已发送%1笔: ").arg(orders.size()) + parts.join(QStringLiteral("; "));
}

QString originWord(TicketOrder::Origin origin)
{
    switch (origin) {
    case TicketOrder::Origin::Ticket:
        return QStringLiteral("下单");
    case TicketOrder::Origin::Keyboard:
        return QStringLiteral("快捷键下单");
    case TicketOrder::Origin::Ladder:
        return QStringLiteral("盘口下单");
    case TicketOrder::Origin::ClosePosition:
        return QStringLiteral("平仓");
    case TicketOrder::Origin::Reverse:
        return QStringLiteral("反手");
    case TicketOrder::Origin::CloseAll:
        return QStringLiteral("清仓");
    }
    // Reached only by a value without a case above. Leaving out a default label lets compilers
    // warn about an enumerator that has no word.
    return QString();
}

} // namespace FastEntryTexts
