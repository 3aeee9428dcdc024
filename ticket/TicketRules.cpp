/*
 * Turns feed texts, account rates and checked controls into the ladder rows, figures, codes and
 * words that the ticket shows and sends. The functions keep no state between calls, so they need
 * no order of calls; they work from their arguments and the exchange, wording and call tables.
 * Texts become numbers through numberOf, and every price fill goes on through positiveNumberOf, so
 * an unusable price reaches the caller as nullopt. chooseOrderCall and marketFillPrice both read
 * marketAsLimit and must keep agreeing: a market order sent as a limit order needs the price that
 * the fill supplies.
 */
#include "ticket/TicketRules.h"

#include "base/ExchangeRules.h"
#include "base/TradeWords.h"
#include "catalogue/QuoteRecordKeys.h"
#include "ticket/OrderCallTable.h"

namespace TicketRules {

QString levelPriceText(const QString& text)
{
    // Two tests are needed because "1.79769e+308" is no integer and is caught by its 12
    // characters, while "99999999" has only 8 and is caught by its value. An ordinary "3512.5"
    // passes both and is returned unchanged.
    bool isInteger = false;
    const qlonglong asInteger = text.toLongLong(&isInteger);
    if ((isInteger && asInteger > 10000000) || text.size() > 8)
        return QStringLiteral("0");
    return text;
}

LadderTexts ladderTexts(const QMap<QString, QString>& record)
{
    LadderTexts rows;
    // Level 1 has keys without a number and its texts are taken as they come. A key missing from
    // the record gives an empty text.
    rows.buyPrices[0] = record.value(QuoteKey::BidPrice);
    rows.buyVolumes[0] = record.value(QuoteKey::BidVolume);
    rows.sellPrices[5] = record.value(QuoteKey::AskPrice);
    rows.sellVolumes[5] = record.value(QuoteKey::AskVolume);
    // The sell side is filled from the bottom up, so that the best ask lies nearest the bids:
    // level 2 goes to sell row 4 and level 5 to row 1, while on the buy side they go to rows 1 and
    // 4.
    for (int level = 2; level <= 5; ++level) {
        const QString suffix = QString::number(level);
        rows.buyPrices[level - 1] = levelPriceText(record.value(QuoteKey::BidPrice + suffix));
        rows.buyVolumes[level - 1] = record.value(QuoteKey::BidVolume + suffix);
        rows.sellPrices[6 - level] = levelPriceText(record.value(QuoteKey::AskPrice + suffix));
        rows.sellVolumes[6 - level] = record.value(QuoteKey::AskVolume + suffix);
    }
    rows.sellPrices[0] = record.value(QuoteKey::UpperLimit);
    rows.buyPrices[5] = record.value(QuoteKey::LowerLimit);
    rows.lastPrice = record.value(QuoteKey::LastPrice);
    return rows;
}

QString generalNumber(double value)
{
    // Trailing zeros are dropped, and a value beyond six digits is rounded: 3512.0 gives "3512",
    // 1234567 gives "1.23457e+06".
    return QString::number(value, 'g', 6);
}

std::optional<double> numberOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<double> positiveNumberOf(const QString& text)
{
    const auto value = numberOf(text);
    // Zero counts as no price here, so a level emptied to "0" is never filled into the price box.
    if (!value || *value <= 0.0)
        return std::nullopt;
    return value;
}

std::optional<double> amountValue(const QString& text)
{
    QString plain = text;
    plain.remove(QLatin1Char(','));
    return numberOf(plain);
}

QString contractInfoText(const QString& symbol, double tick, int multiplier)
{
    // The money value of one tick is tick times multiplier: 0.2 with a multiplier of 300 shows
    // 60元.
    return symbol + QStringLiteral(" 每跳") + generalNumber(tick) + QStringLiteral("价值") +
           generalNumber(multiplier * tick) + QStringLiteral("元");
}

double marginPerLot(const MarginRate& rate, double price, int multiplier, bool sell)
{
    const double byMoney = sell ? rate.shortByMoney : rate.longByMoney;
    const double byVolume = sell ? rate.shortByVolume : rate.longByVolume;
    // The ratio part and the fixed amount per lot are added, so a rate that uses just one of them
    // leaves the other at 0. With a ratio of 0.1, a price of 3500 and a multiplier of 10 the
    // margin is 3500.
    return byMoney * price * multiplier + byVolume;
}

QString marginText(const MarginRate& rate, double price, int multiplier, bool sell)
{
    return QString::number(marginPerLot(rate, price, multiplier, sell), 'f', 0);
}

Fees feesOf(const CommissionRate& rate, double price, int multiplier)
{
    Fees fees;
    // Same sum as for the margin: a ratio of 0.0001 at 3500 with a multiplier of 10 costs 3.5 a
    // lot, plus the fixed fee.
    fees.open = rate.openByMoney * price * multiplier + rate.openByVolume;
    fees.close = rate.closeByMoney * price * multiplier + rate.closeByVolume;
    fees.closeToday = rate.closeTodayByMoney * price * multiplier + rate.closeTodayByVolume;
    return fees;
}

QString feeText(const Fees& fees)
{
    // Compared as shown, so that figures equal to the cent read as one.
    const QString open = QString::number(fees.open, 'f', 2);
    const QString close = QString::number(fees.close, 'f', 2);
    const QString closeToday = QString::number(fees.closeToday, 'f', 2);
    if (open == close && close == closeToday)
        return open;
    if (open == close)
        return QStringLiteral("开平仓%1 平今%2").arg(open, closeToday);
    // Also reached when opening and closing today cost the same but closing does not; the
    // two-figure form covers just open equal to close.
    return QStringLiteral("开仓%1  平仓%2  平今%3").arg(open, close, closeToday);
}

char buySellCode(bool buyChecked)
{
    return buyChecked ? '0' : '1';
}

char offsetCode(bool openChecked, bool closeChecked)
{
    // Open is tested first and wins if both flags are set; with neither set the order closes
    // today.
    if (openChecked)
        return '0';
    if (closeChecked)
        return '1';
    return '3';
}

char hedgeCode(bool hedgeChecked)
{
    return hedgeChecked ? '0' : '1';
}

QString directionWord(char buySell)
{
    return buySell == '0' ? TradeWords::buyOrder() : TradeWords::sellOrder();
}

QString offsetWord(char openClose)
{
    if (openClose == '0')
        return TradeWords::open();
    if (openClose == '1')
        return TradeWords::close();
    // Any code other than '0' and '1' reads as close today, in line with the fallback of
    // offsetCode.
    return TradeWords::closeToday();
}

QString hedgeWord(char hedge)
{
    return hedge == '0' ? QStringLiteral("套保") : QStringLiteral("投机");
}

QString priceTypeWord(int id)
{
    switch (id) {
    case 0:
        return QStringLiteral("限价");
    case 1:
        return QStringLiteral("排队价");
    case 2:
        return QStringLiteral("最新价");
    case 3:
        return QStringLiteral("对手价");
    case 4:
        return QStringLiteral("市价");
    default:
        // Covers the id -1 of an order to which no price type applies.
        return QString();
    }
}

QString orderTypeOf(const QString& boxText)
{
    return boxText.isEmpty() ? QStringLiteral("GFD") : boxText;
}

QString orderSummaryLine(const OrderSummary& order)
{
    return QStringLiteral(" 合约:") + order.contract + QLatin1Char(' ') + directionWord(order.buySell) +
           QLatin1Char(' ') + offsetWord(order.openClose) + QLatin1Char(' ') + order.priceWord + QLatin1Char(':') +
           generalNumber(order.price) + QStringLiteral(" 手数:") + QString::number(order.volume) +
           QStringLiteral(" 保值:") + hedgeWord(order.hedge) + QStringLiteral(" 订单类型:") + order.orderType;
}

QString planStoppedText(int position, int total)
{
    // Position 2 of 5 reports three orders as not sent; qMax keeps that count from going negative.
    return QStringLiteral("批量下单中止：第%1笔未成功，其后%2笔未发送").arg(position).arg(qMax(0, total - position));
}

OrderCall chooseOrderCall(bool marketMode, const QString& exchange, const QString& orderType)
{
    // True for every limit order, and for a market order where the exchange wants it as a limit:
    // there a market FAK becomes LimitFAK.
    const bool limitPath = !marketMode || ExchangeRules::of(exchange).marketAsLimit;
    if (orderType == QLatin1String("FAK"))
        return limitPath ? OrderCall::LimitFAK : OrderCall::MarketFAK;
    if (orderType == QLatin1String("FOK"))
        return limitPath ? OrderCall::LimitFOK : OrderCall::MarketFOK;
    // Both "" and "GFD" end here, as does any other text that is neither FAK nor FOK.
    return limitPath ? OrderCall::Limit : OrderCall::Market;
}

bool isLimitCall(OrderCall call)
{
    // The call table decides: a row with a limit function is a limit call, so a new OrderCall
    // needs its row filled in accordingly.
    return orderCallRow(call).limit != nullptr;
}

QString orderCallName(OrderCall call)
{
    return QString::fromLatin1(orderCallRow(call).name);
}

bool fokAllowed(const QString& exchange)
{
    return ExchangeRules::of(exchange).fokAllowed;
}

std::optional<double> marketFillPrice(const QString& exchange, bool buyChecked, const QString& upperLimitText,
                                      const QString& lowerLimitText)
{
    // 0 is a valid answer here, unlike nullopt, which tells the caller that no price could be
    // found.
    if (!ExchangeRules::of(exchange).marketAsLimit)
        return 0.0;
    const QString text = buyChecked ? upperLimitText : lowerLimitText;
    // The limit row can hold a word in place of a price, and then there is nothing to fill in.
    if (text == QStringLiteral("涨停") || text == QStringLiteral("跌停"))
        return std::nullopt;
    return positiveNumberOf(text);
}

bool hasPosition(const PositionSummaryMap& snapshot, const QString& contract)
{
    for (auto it = snapshot.constBegin(); it != snapshot.constEnd(); ++it) {
        // The whole part before the first underscore must match, so "rb2510" does not match a key
        // of "rb25101". The lots behind the key are not looked at.
        if (it.key().section(QLatin1Char('_'), 0, 0) == contract)
            return true;
    }
    return false;
}

std::optional<double> queueFillPrice(bool buyChecked, const BookPrices& book)
{
    // With 3500 bid and 3501 asked, a buy queues at 3500 and a sell at 3501; opponentFillPrice
    // swaps the two.
    return positiveNumberOf(buyChecked ? book.bid1 : book.ask1);
}

std::optional<double> opponentFillPrice(bool buyChecked, const BookPrices& book)
{
    return positiveNumberOf(buyChecked ? book.ask1 : book.bid1);
}

QString knownSpelling(const QString& typed, const std::function<bool(const QString&)>& known)
{
    if (typed.isEmpty())
        return QString();
    // The first spelling found wins, so a code the catalogue knows as typed is never respelled.
    for (const QString& spelling : {typed, typed.toUpper(), typed.toLower()}) {
        if (known(spelling))
            return spelling;
    }
    return QString();
}

} // namespace TicketRules
