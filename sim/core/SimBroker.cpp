/*
 * Runs the simulated accounts: checks and places orders, fills them, and keeps lots, margin, fees
 * and profit per user. insertOrder plans its fills first and touches orders or the market's volume
 * only after the last refusal; executeFill then books each planned fill, and onMarketMoved later
 * brings resting orders to it through matchResting. Order and trade changes become events, stored
 * in the user's book for eventsSince and queued for takeEvents. Today's lots are told from older
 * ones by comparing their open date with m_tradingDay, so rollTo has to set the day before orders
 * come in, and it settles the books when the day advances.
 */
#include "sim/core/SimBroker.h"

#include "base/ExchangeRules.h"
#include "sim/core/ProductTable.h"
#include "sim/core/SimJson.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {
// Slack for the money check, so that an order costing exactly the available amount is not refused
// over floating-point rounding.
constexpr double kMoneyEpsilon = 1e-6;
// restore accepts just this version, so raise it when the layout written by toJson changes in a
// way older states cannot satisfy.
constexpr int kStateVersion = 1;

QString money(double value)
{
    return QString::number(value, 'f', 2);
}

// Ten significant digits hide binary rounding noise and drop trailing zeros: 3500.0 shows as 3500
// and 0.1 + 0.2 as 0.3.
QString priceText(double value)
{
    return QString::number(value, 'g', 10);
}

// Compares in units of ticks, because a decimal price is rarely an exact binary multiple. With a
// tick of 0.2, 3500.4 is about 17502 steps and passes, while 3500.5 is 17502.5 steps and fails.
bool isOnTick(double price, double tick)
{
    const double steps = price / tick;
    return std::fabs(steps - std::round(steps)) < 1e-6;
}

// Side of the position an order acts on: '0' long, '1' short. A closing sell ('1') therefore gives
// '0', since it takes off long lots.
char positionDirectionOf(const SimOrder& order)
{
    // Opening buys hold long, closing buys take off short lots.
    if (order.offset == '0')
        return order.direction;
    return order.direction == '0' ? '1' : '0';
}

// Turns a price difference into profit: a rise counts as a gain for long lots and as a loss for
// short ones.
int sign(char positionDirection)
{
    return positionDirection == '0' ? 1 : -1;
}
} // namespace

// Keeps the two pointers as given and uses them in later calls, so the contract list and the
// market must outlive the broker. The starting balance is applied when an account is first
// created, not here.
SimBroker::SimBroker(const ContractList* contracts, SimMarket* market, double startingBalance)
    : m_contracts(contracts), m_market(market), m_startingBalance(startingBalance)
{
}

// Adds a share of the contract value and a fixed amount per lot; either rate may be zero. Two lots
// at 3500 with multiplier 10, a 0.1 money rate and 5 per lot need 7000 + 10 = 7010.
double SimBroker::marginOf(const SimRates& rates, const SimContract& contract, char positionDirection, double price,
                           int volume)
{
    const bool isLong = positionDirection == '0';
    const double byMoney = isLong ? rates.longMarginByMoney : rates.shortMarginByMoney;
    const double byVolume = isLong ? rates.longMarginByVolume : rates.shortMarginByVolume;
    return price * contract.multiplier * volume * byMoney + volume * byVolume;
}

// Same two-part formula as marginOf, but the caller picks the rate pair, because opening, closing
// and closing today's lots are charged differently.
double SimBroker::commissionOf(double byMoney, double byVolume, const SimContract& contract, double price, int volume)
{
    return price * contract.multiplier * volume * byMoney + volume * byVolume;
}

// An instrument missing from the contract list gets default-constructed rates instead of an error,
// so callers that need a real contract have to look it up themselves.
SimRates SimBroker::ratesOf(const QString& instrument) const
{
    const SimContract* contract = m_contracts->find(instrument);
    if (!contract)
        return SimRates();
    return ProductTable::terms(contract->product, contract->exchange, contract->tick).rates;
}

QJsonObject SimBroker::ratesJson(const QString& instrument) const
{
    QJsonObject rates = SimJson::fromRates(ratesOf(instrument));
    const SimContract* contract = m_contracts->find(instrument);
    rates.insert(QStringLiteral("instrument"), instrument);
    rates.insert(QStringLiteral("exchange"), contract ? contract->exchange : QString());
    return rates;
}

// Returns 0 when the market has no quote for the instrument; callers cannot tell that from a price
// of zero.
double SimBroker::lastPrice(const QString& instrument)
{
    const SimQuote* quote = m_market->quote(instrument);
    return quote ? quote->last : 0;
}

// Does nothing for a known user, so it can be called before each use without resetting the money
// already in the book.
void SimBroker::ensureAccount(const QString& userId)
{
    if (m_books.contains(userId))
        return;
    Book book;
    book.account.userId = userId;
    book.account.preBalance = m_startingBalance;
    m_books.insert(userId, book);
}

// Builds a rejection without touching any state. insertOrder returns it before an order number is
// drawn or an event is sent, so a refused order leaves no trace in the order list.
SimInsertResult SimBroker::refuse(int code, const QString& error) const
{
    SimInsertResult result;
    result.code = code;
    result.error = error;
    return result;
}

// Lots still free to close: those held in the bucket minus what active closing orders already
// claim. With 5 lots from today, 3 older ones and an active close-today order for 2, the result is
// 3 for Today, 3 for Yesterday and 6 for Any.
int SimBroker::closableLots(const Book& book, const QString& instrument, char positionDirection,
                            SimCloseBucket bucket) const
{
    int held = 0;
    for (const SimPositionDetail& detail : book.details) {
        if (detail.instrument != instrument || detail.direction != positionDirection || detail.volume <= 0)
            continue;
        const bool today = detail.openDate == m_tradingDay;
        // For Today the inner comparison is true and matches today's lots; for Yesterday it is
        // false and matches lots opened on other days.
        if (bucket == SimCloseBucket::Any || (bucket == SimCloseBucket::Today) == today)
            held += detail.volume;
    }
    int frozen = 0;
    for (const SimOrder& order : book.orders) {
        // A closing order counts against the position it reduces, so its own direction is
        // translated first. Only the untraded remainder is claimed, as traded lots have already
        // left the details.
        if (!order.isActive() || order.offset == '0' || order.instrument != instrument ||
            positionDirectionOf(order) != positionDirection)
            continue;
        if (bucket == SimCloseBucket::Any || order.closeBucket == bucket)
            frozen += order.remaining();
    }
    return held - frozen;
}

double SimBroker::markLoss(const SimContract& contract, char direction, double fillPrice, int volume)
{
    // A fill away from the last price starts with a floating loss that the
    // account figures count at once.
    const double last = lastPrice(contract.code);
    // Buying 2 lots at 3510 with the last price at 3500 and a multiplier of 10 gives a loss of
    // 200. Selling at the same price gives -200, which is a gain and is returned as 0, so it never
    // lowers the money an order needs.
    const double loss = (fillPrice - last) * sign(direction) * contract.multiplier * volume;
    return std::max(0.0, loss);
}

// Recomputes the reservation from the remaining volume, so it can be called after each change of
// the order. Five lots at 3500 with multiplier 10 and a 0.1 margin rate reserve 17500; once 2 have
// traded, 10500 stays frozen and the rest is carried by the new lots.
void SimBroker::setFrozen(SimOrder& order, const SimContract& contract) const
{
    order.frozenMargin = 0;
    order.frozenCommission = 0;
    // Both amounts were zeroed above, so closing, finished and fully traded orders end up
    // reserving nothing.
    if (!order.isActive() || order.offset != '0' || order.remaining() <= 0)
        return;
    const SimRates rates = ratesOf(order.instrument);
    order.frozenMargin = marginOf(rates, contract, order.direction, order.limitPrice, order.remaining());
    order.frozenCommission =
        commissionOf(rates.openByMoney, rates.openByVolume, contract, order.limitPrice, order.remaining());
}

// Validates, plans the fills, checks the position or the money, and only then records the order
// and executes the plan. A refusal in any check leaves orders, lots and order numbers as they
// were. The order passes through its states as separate events, submitted first, then resting
// where that applies, then fills and a possible cancellation.
SimInsertResult SimBroker::insertOrder(const SimOrderRequest& request, const QDateTime& now)
{
    const SimContract* contract = m_contracts->find(request.instrument);
    if (!contract)
        return refuse(NoSuchContract, QStringLiteral("合约%1不存在").arg(request.instrument));
    if (request.direction != '0' && request.direction != '1')
        return refuse(InvalidOrder, QStringLiteral("买卖方向无效"));
    if (request.offset != '0' && request.offset != '1' && request.offset != '3' && request.offset != '4')
        return refuse(InvalidOrder, QStringLiteral("开平标志无效"));
    if (request.hedge != '0' && request.hedge != '1')
        return refuse(InvalidOrder, QStringLiteral("投机套保标志无效"));
    if (request.volume <= 0)
        return refuse(InvalidOrder, QStringLiteral("报单手数无效"));
    const bool isMarket = request.priceType == SimPriceType::Market;
    const int maxVolume = isMarket ? ProductTable::maxMarketVolume(*contract) : ProductTable::maxLimitVolume(*contract);
    if (request.volume > maxVolume)
        return refuse(VolumeOverLimit, QStringLiteral("报单手数%1超过单笔上限%2手").arg(request.volume).arg(maxVolume));
    const SimQuote* quote = m_market->quote(contract->code);
    if (!isMarket) {
        // Written as a negated comparison so that a NaN price is refused along with zero and
        // negative ones.
        if (!(request.price > 0) || !isOnTick(request.price, contract->tick))
            return refuse(PriceOffTick, QStringLiteral("报单价格%1不是最小变动价位%2的整数倍")
                                            .arg(priceText(request.price), priceText(contract->tick)));
        // The small tolerance lets a price exactly at the daily limit through even if the two
        // values differ in their last binary digits.
        if (request.price > quote->upperLimit + 1e-7 || request.price < quote->lowerLimit - 1e-7)
            return refuse(PriceOutsideLimits, QStringLiteral("报单价格%1超出涨跌停板[%2, %3]")
                                                  .arg(priceText(request.price), priceText(quote->lowerLimit),
                                                       priceText(quote->upperLimit)));
    }
    const ExchangeRules& rules = ExchangeRules::of(contract->exchange);
    if (request.timeInForce == SimTimeInForce::FillOrKill && !rules.fokAllowed)
        return refuse(InvalidOrder, QStringLiteral("%1不支持FOK指令").arg(rules.chineseName));

    // Comes after the plain field checks, so a malformed first order does not create an account.
    // The reference taken next needs the entry to exist with its starting balance, since the index
    // operator would insert an empty book.
    ensureAccount(request.userId);
    Book& book = m_books[request.userId];

    SimOrder order;
    order.userId = request.userId;
    order.instrument = contract->code;
    order.exchange = contract->exchange;
    order.direction = request.direction;
    order.offset = request.offset;
    order.hedge = request.hedge;
    order.priceType = request.priceType;
    order.timeInForce = request.timeInForce;
    // A market order has no limit; ownCrossingFills looks at the price type and ignores this zero.
    order.limitPrice = isMarket ? 0 : request.price;
    order.volume = request.volume;
    order.frontId = request.frontId;
    order.sessionId = request.sessionId;
    order.tradingDay = m_tradingDay;

    const char positionDirection = positionDirectionOf(order);
    // Fixes which lots the order may take. Where the exchange does not tell today's lots apart,
    // each closing flag means any lot; elsewhere '3' means today's and both '1' and '4' mean older
    // ones. The bucket is stored on the order because closableLots and executeFill rely on it
    // later.
    if (order.offset != '0') {
        if (!rules.tellsTodayApart)
            order.closeBucket = SimCloseBucket::Any;
        else if (order.offset == '3')
            order.closeBucket = SimCloseBucket::Today;
        else
            order.closeBucket = SimCloseBucket::Yesterday;
        const int closable = closableLots(book, contract->code, positionDirection, order.closeBucket);
        if (order.volume > closable) {
            // The free count can fall below zero, so it is clamped for the message; the comparison
            // above uses the raw value.
            const int shown = std::max(0, closable);
            if (order.closeBucket == SimCloseBucket::Today)
                return refuse(PositionShort, QStringLiteral("平今仓位不足，可平今仓%1手").arg(shown));
            if (order.closeBucket == SimCloseBucket::Yesterday)
                return refuse(PositionShort, QStringLiteral("平昨仓位不足，可平昨仓%1手").arg(shown));
            return refuse(PositionShort, QStringLiteral("可平仓位不足，可平%1手").arg(shown));
        }
    }

    // What would trade at once: the account's own resting orders that the
    // order crosses first (the exchange matches them as any other, and marks
    // the trade a self-trade), then the book as it stands.
    const bool buy = order.direction == '0';
    QVector<Fill> fills;
    int left = order.volume;
    QVector<Fill> candidates = ownCrossingFills(book, order);
    for (const SimBookLevel& level : m_market->crossingLevels(contract->code, buy, order.limitPrice))
        candidates.append(Fill{level.price, level.volume});
    // Price first; at one price the resting order came before the book's level.
    std::stable_sort(candidates.begin(), candidates.end(), [buy](const Fill& a, const Fill& b) {
        return buy ? a.price < b.price - 1e-9 : a.price > b.price + 1e-9;
    });
    // Walks the sorted offers until the order is used up. For 10 lots against an own order of 3
    // and a level of 5 at 3500, then a level of 8 at 3501, the plan is 3, 5 and 2. Copying
    // restingIndex keeps the link to the own order.
    for (const Fill& candidate : qAsConst(candidates)) {
        if (left == 0)
            break;
        const int take = std::min(left, candidate.volume);
        fills.append(Fill{candidate.price, take, candidate.restingIndex});
        left -= take;
    }
    // Fill-or-kill is decided on the plan, before anything has traded. If any lots are left over
    // the plan is dropped, and the order is later recorded and cancelled with no trade.
    if (order.timeInForce == SimTimeInForce::FillOrKill && left > 0) {
        fills.clear();
        left = order.volume;
    }
    // Only a limit order valid for the day keeps its remainder in the book; what is left of other
    // orders is cancelled below.
    const bool rests = left > 0 && !isMarket && order.timeInForce == SimTimeInForce::Day;

    if (order.offset == '0') {
        // Closing frees margin worth far more than its fee, so only opening
        // is checked against the money the account has.
        const SimRates rates = ratesOf(contract->code);
        // Prices each planned fill at the price it will trade at and the resting part at the
        // limit. A buy of 5 at 3500 with 2 lots offered at 3498 needs money for 2 at 3498 plus 3
        // at 3500.
        double needed = 0;
        for (const Fill& fill : fills) {
            needed += marginOf(rates, *contract, order.direction, fill.price, fill.volume) +
                      commissionOf(rates.openByMoney, rates.openByVolume, *contract, fill.price, fill.volume) +
                      markLoss(*contract, order.direction, fill.price, fill.volume);
        }
        if (rests) {
            needed += marginOf(rates, *contract, order.direction, order.limitPrice, left) +
                      commissionOf(rates.openByMoney, rates.openByVolume, *contract, order.limitPrice, left);
        }
        // Read before the new order is added to the book, so its own reservation is not counted
        // twice. Amounts frozen by the account's other active orders are already deducted.
        const double available = figures(request.userId).available;
        if (available - needed < -kMoneyEpsilon)
            return refuse(MoneyShort,
                          QStringLiteral("资金不足，可用资金%1，本单需要%2").arg(money(available), money(needed)));
    }

    // Drawn only after the last check, so refused orders do not use up numbers. Numbers grow with
    // each placed order and serve as time priority in onMarketMoved.
    order.orderSysId = m_nextOrderSysId++;
    // Without a reference from the client the next one after the account's highest is used. This
    // has to happen before the order joins the list that maxOrderRef scans.
    if (request.orderRef.trimmed().isEmpty())
        order.orderRef = QString::number(maxOrderRef(request.userId) + 1);
    else
        order.orderRef = request.orderRef.trimmed();
    const QString time = now.time().toString(QStringLiteral("hh:mm:ss"));
    order.insertDate = now.date().toString(QStringLiteral("yyyyMMdd"));
    order.insertTime = time;
    order.updateTime = time;
    order.status = 'a';
    order.statusMsg = QStringLiteral("报单已提交");
    book.orders.append(order);
    // The order is reached by index from here on. Fills change existing orders but add none, so
    // this index and the restingIndex values in the plan stay valid.
    const int index = book.orders.size() - 1;
    emitOrder(book, book.orders[index]);
    // Day limit orders report a resting state even when fills follow at once; market and immediate
    // orders go straight from submitted to their fills or cancellation.
    if (!isMarket && order.timeInForce == SimTimeInForce::Day) {
        SimOrder& placed = book.orders[index];
        placed.status = '3';
        placed.statusMsg = QStringLiteral("未成交");
        emitOrder(book, placed);
    }

    for (const Fill& fill : fills) {
        // Both sides belong to this account, so the fill is executed once for the incoming order
        // and once for the resting one under a single trade number. The market's book is not
        // consumed, because the volume came from the account's own order.
        if (fill.restingIndex >= 0) {
            const qint64 tradeId = m_nextTradeId++;
            executeFill(book, book.orders[index], *contract, fill.price, fill.volume, now, tradeId, true);
            executeFill(book, book.orders[fill.restingIndex], *contract, fill.price, fill.volume, now, tradeId, true);
            continue;
        }
        m_market->consume(contract->code, buy, fill.price, fill.volume);
        executeFill(book, book.orders[index], *contract, fill.price, fill.volume, now);
    }

    SimOrder& placed = book.orders[index];
    // Reached by market, fill-or-kill and other immediate orders with volume left. Lots that have
    // already traded stay traded; only the remainder is cancelled.
    if (placed.remaining() > 0 && !rests) {
        placed.status = '5';
        placed.cancelTime = time;
        placed.updateTime = time;
        if (placed.timeInForce == SimTimeInForce::FillOrKill)
            placed.statusMsg = QStringLiteral("全部成交或撤销：未能全部成交，已撤单");
        else if (placed.volumeTraded > 0)
            placed.statusMsg = QStringLiteral("部分成交，剩余已撤单");
        else if (isMarket)
            placed.statusMsg = QStringLiteral("市价单无对手盘，已撤单");
        else
            placed.statusMsg = QStringLiteral("未成交，已撤单");
        emitOrder(book, placed);
    }
    // executeFill sets the reservation only when something trades, so an order that rests
    // untouched gets it here. A cancelled remainder is brought back to zero.
    setFrozen(placed, *contract);

    SimInsertResult result;
    result.code = Accepted;
    result.orderSysId = placed.orderSysId;
    result.orderRef = placed.orderRef;
    return result;
}

// Finds the account's opposite day orders that the new order would hit. Each fill carries the
// resting order's own price and its index in the book, so a buy at 3502 meets an own sell at 3500
// and trades at 3500. It must run before the new order is appended, and it changes nothing itself.
QVector<SimBroker::Fill> SimBroker::ownCrossingFills(const Book& book, const SimOrder& order) const
{
    const bool buy = order.direction == '0';
    const bool market = order.priceType == SimPriceType::Market;
    QVector<Fill> own;
    for (int i = 0; i < book.orders.size(); ++i) {
        const SimOrder& resting = book.orders[i];
        if (!resting.isActive() || resting.instrument != order.instrument || resting.direction == order.direction ||
            resting.timeInForce != SimTimeInForce::Day || resting.remaining() <= 0)
            continue;
        // A market order crosses at any price; a limit order needs a price at least as good as the
        // resting one, with a small tolerance for rounding.
        const bool crosses = market || (buy ? order.limitPrice >= resting.limitPrice - 1e-7
                                            : order.limitPrice <= resting.limitPrice + 1e-7);
        if (crosses)
            own.append(Fill{resting.limitPrice, resting.remaining(), i});
    }
    // Best price first for the incoming order; the earlier order at one price.
    std::stable_sort(own.begin(), own.end(),
                     [buy](const Fill& a, const Fill& b) { return buy ? a.price < b.price : a.price > b.price; });
    return own;
}

// Books one fill on one side: writes the trade, opens or reduces lots, charges the fee, and
// updates the order and its reservation. The caller has already taken the volume from the market
// and made sure it does not exceed what the order has left. The order reference must point into
// this book's orders, which is not resized here.
void SimBroker::executeFill(Book& book, SimOrder& order, const SimContract& contract, double price, int volume,
                            const QDateTime& now, qint64 tradeId, bool selfTrade)
{
    const SimRates rates = ratesOf(contract.code);
    SimTrade trade;
    // A positive number from the caller is kept, which lets both sides of a self-trade share it;
    // otherwise the next free number is drawn.
    trade.tradeId = tradeId > 0 ? tradeId : m_nextTradeId++;
    trade.selfTrade = selfTrade;
    trade.orderSysId = order.orderSysId;
    trade.userId = order.userId;
    trade.orderRef = order.orderRef;
    trade.instrument = order.instrument;
    trade.exchange = order.exchange;
    trade.direction = order.direction;
    trade.offset = order.offset;
    trade.hedge = order.hedge;
    trade.price = price;
    trade.volume = volume;
    trade.tradeDate = now.date().toString(QStringLiteral("yyyyMMdd"));
    trade.tradeTime = now.time().toString(QStringLiteral("hh:mm:ss"));
    trade.tradingDay = m_tradingDay;

    double commission = 0;
    if (order.offset == '0') {
        SimPositionDetail detail;
        detail.tradeId = trade.tradeId;
        detail.instrument = contract.code;
        detail.exchange = contract.exchange;
        detail.direction = order.direction;
        detail.hedge = order.hedge;
        // Stores the trading day rather than the calendar date of the fill, because later
        // comparisons with m_tradingDay decide whether the lot counts as today's.
        detail.openDate = m_tradingDay;
        detail.volume = volume;
        detail.openPrice = price;
        const SimQuote* quote = m_market->quote(contract.code);
        // For a lot opened today, profit is measured from the open price; rollTo replaces this
        // settlement before the lot becomes an older one.
        detail.lastSettlement = quote ? quote->preSettlement : price;
        detail.margin = marginOf(rates, contract, detail.direction, price, volume);
        book.details.append(detail);
        commission = commissionOf(rates.openByMoney, rates.openByVolume, contract, price, volume);
    } else {
        const char positionDirection = positionDirectionOf(order);
        int left = volume;
        // Oldest lots first; the bucket says which lots this order may take.
        for (SimPositionDetail& detail : book.details) {
            if (left == 0)
                break;
            if (detail.instrument != contract.code || detail.direction != positionDirection || detail.volume <= 0)
                continue;
            const bool today = detail.openDate == m_tradingDay;
            if (order.closeBucket == SimCloseBucket::Today && !today)
                continue;
            if (order.closeBucket == SimCloseBucket::Yesterday && today)
                continue;
            const int take = std::min(left, detail.volume);
            // Older lots are valued from their last settlement because earlier gains are already
            // in the balance. A long lot opened at 3400, settled at 3450 and closed at 3500 with
            // multiplier 10 earns 500 by date and 1000 by trade.
            const double basis = today ? detail.openPrice : detail.lastSettlement;
            const double byDate = (price - basis) * sign(positionDirection) * contract.multiplier * take;
            const double byTrade = (price - detail.openPrice) * sign(positionDirection) * contract.multiplier * take;
            // A lot closed completely stays in the list with volume 0, so its closing figures can
            // still be reported until rollTo drops it. Code that walks the details therefore has
            // to skip empty lots.
            detail.volume -= take;
            detail.closeVolume += take;
            detail.closeAmount += price * contract.multiplier * take;
            detail.closeProfitByDate += byDate;
            detail.closeProfitByTrade += byTrade;
            // Uses the volume left after the close and the same price basis the lot's margin was
            // set with, so closing part of a lot releases a proportional share.
            detail.margin = marginOf(rates, contract, detail.direction, basis, detail.volume);
            // Only the by-date profit reaches the account; adding the by-trade figure would count
            // again what earlier settlements paid out.
            book.account.closeProfit += byDate;
            // The fee is decided lot by lot, so one closing fill that spans today's and older lots
            // adds up two different rates.
            commission += today ? commissionOf(rates.closeTodayByMoney, rates.closeTodayByVolume, contract, price, take)
                                : commissionOf(rates.closeByMoney, rates.closeByVolume, contract, price, take);
            left -= take;
        }
    }
    book.account.commission += commission;
    m_market->recordTrade(contract.code, price, volume, now);

    // Traded volume and status must be updated before setFrozen, which reads the remainder, and
    // before the order event, which carries a snapshot. Listeners receive the order event first
    // and the trade event after it.
    order.volumeTraded += volume;
    order.updateTime = trade.tradeTime;
    if (order.remaining() > 0) {
        order.status = '1';
        order.statusMsg = QStringLiteral("部分成交");
    } else {
        order.status = '0';
        order.statusMsg = QStringLiteral("全部成交");
    }
    setFrozen(order, contract);
    book.trades.append(trade);
    emitOrder(book, order);
    emitTrade(book, trade);
}

// Searches this user's orders alone, by system number. Instrument and exchange are optional
// cross-checks: blank ones are ignored, while a mismatch refuses the cancellation.
SimCancelResult SimBroker::cancelOrder(const QString& userId, const QString& exchange, const QString& instrument,
                                       const QString& orderSysId, const QDateTime& now)
{
    SimCancelResult result;
    auto bookIt = m_books.find(userId);
    bool ok = false;
    const qint64 id = orderSysId.trimmed().toLongLong(&ok);
    if (bookIt == m_books.end() || !ok) {
        result.error = QStringLiteral("撤单找不到报单%1").arg(orderSysId.trimmed());
        return result;
    }
    Book& book = bookIt.value();
    for (SimOrder& order : book.orders) {
        if (order.orderSysId != id)
            continue;
        result.found = true;
        // Copied before the checks so that a refused cancellation still shows the caller which
        // order was meant; the copy is renewed after a successful one.
        result.order = order;
        if (!instrument.trimmed().isEmpty() && instrument.trimmed() != order.instrument) {
            result.error = QStringLiteral("撤单合约%1与报单不符").arg(instrument.trimmed());
            return result;
        }
        if (!exchange.trimmed().isEmpty() && exchange.trimmed() != order.exchange) {
            result.error = QStringLiteral("撤单交易所%1与报单不符").arg(exchange.trimmed());
            return result;
        }
        if (!order.isActive()) {
            result.error = QStringLiteral("报单已全部成交或已撤销，不能再撤");
            return result;
        }
        const QString time = now.time().toString(QStringLiteral("hh:mm:ss"));
        order.status = '5';
        order.statusMsg = QStringLiteral("已撤单");
        order.cancelTime = time;
        order.updateTime = time;
        order.frozenMargin = 0;
        order.frozenCommission = 0;
        emitOrder(book, order);
        result.ok = true;
        result.order = order;
        return result;
    }
    result.error = QStringLiteral("撤单找不到报单%1").arg(orderSysId.trimmed());
    return result;
}

// Looks across all accounts and names each instrument once, however many orders rest in it.
QStringList SimBroker::instrumentsWithRestingOrders() const
{
    QStringList list;
    for (const Book& book : m_books) {
        for (const SimOrder& order : book.orders) {
            if (order.isActive() && !list.contains(order.instrument))
                list.append(order.instrument);
        }
    }
    return list;
}

// Gives the resting orders of all accounts their chance after a price change. It first collects
// keys and indices, then sorts, then matches, so the orders are not modified while the books are
// being scanned.
void SimBroker::onMarketMoved(const QString& instrument, const QDateTime& now)
{
    struct Resting {
        QString userId;
        int index;
        double price;
        qint64 id;
        bool buy;
    };
    QVector<Resting> resting;
    for (auto it = m_books.begin(); it != m_books.end(); ++it) {
        const QVector<SimOrder>& orders = it.value().orders;
        for (int i = 0; i < orders.size(); ++i) {
            const SimOrder& o = orders.at(i);
            // Orders still marked as submitted are left out; insertOrder has not yet finished
            // placing them.
            if (o.instrument == instrument && o.isActive() && o.status != 'a')
                resting.append(Resting{it.key(), i, o.limitPrice, o.orderSysId, o.direction == '0'});
        }
    }
    if (resting.isEmpty())
        return;
    // Price, then time priority on each side.
    std::sort(resting.begin(), resting.end(), [](const Resting& a, const Resting& b) {
        // Buys come before sells. Among buys the higher price goes first, among sells the lower,
        // and equal prices fall back to the smaller order number, so earlier orders get the
        // available volume before later ones.
        if (a.buy != b.buy)
            return a.buy;
        if (a.price != b.price)
            return a.buy ? a.price > b.price : a.price < b.price;
        return a.id < b.id;
    });
    for (const Resting& r : resting)
        matchResting(m_books[r.userId].orders[r.index], now);
}

// Fills one resting order from the levels that reach its limit, until either runs out. Finding the
// book through order.userId requires that field to equal the account's key.
void SimBroker::matchResting(SimOrder& order, const QDateTime& now)
{
    const SimContract* contract = m_contracts->find(order.instrument);
    if (!contract)
        return;
    Book& book = m_books[order.userId];
    const bool buy = order.direction == '0';
    for (const SimBookLevel& level : m_market->crossingLevels(order.instrument, buy, order.limitPrice)) {
        if (order.remaining() <= 0)
            break;
        const int take = std::min(order.remaining(), level.volume);
        // Volume is taken at the level's price while the trade uses the order's limit: a resting
        // buy at 3500 facing 2 lots offered at 3498 removes them at 3498 and trades at 3500.
        m_market->consume(order.instrument, buy, level.price, take);
        // A resting order trades at its own price when the market reaches it.
        executeFill(book, order, *contract, order.limitPrice, take, now);
    }
}

// Derives the account's money from the book on each call, so floating profit follows the current
// price. An unknown user gets default figures and no account is created.
SimAccountFigures SimBroker::figures(const QString& userId)
{
    SimAccountFigures f;
    auto it = m_books.find(userId);
    if (it == m_books.end())
        return f;
    const Book& book = it.value();
    f.preBalance = book.account.preBalance;
    f.closeProfit = book.account.closeProfit;
    f.commission = book.account.commission;
    for (const SimPositionDetail& detail : book.details) {
        if (detail.volume <= 0)
            continue;
        // Lots whose contract is no longer listed are left out of both floating profit and margin,
        // since their multiplier is unknown.
        const SimContract* contract = m_contracts->find(detail.instrument);
        if (!contract)
            continue;
        const double basis = detail.openDate == m_tradingDay ? detail.openPrice : detail.lastSettlement;
        f.positionProfit +=
            (lastPrice(detail.instrument) - basis) * sign(detail.direction) * contract->multiplier * detail.volume;
        f.currMargin += detail.margin;
    }
    for (const SimOrder& order : book.orders) {
        if (!order.isActive())
            continue;
        f.frozenMargin += order.frozenMargin;
        f.frozenCommission += order.frozenCommission;
    }
    // With 1000000 at the start of the day, 500 closed profit, -200 floating and 30 in fees, the
    // balance is 1000270. Margin of 7000 and nothing frozen leave 993270 available. Margin and
    // frozen amounts limit what can be used but do not reduce the balance.
    f.balance = f.preBalance + f.closeProfit + f.positionProfit - f.commission;
    f.available = f.balance - f.currMargin - f.frozenMargin - f.frozenCommission;
    return f;
}

// Unlike the other queries, this one creates the account when the user is new, so a first look
// already shows the starting balance.
QJsonObject SimBroker::accountJson(const QString& userId)
{
    ensureAccount(userId);
    const SimAccountFigures f = figures(userId);
    QJsonObject j;
    j.insert(QStringLiteral("userId"), userId);
    j.insert(QStringLiteral("tradingDay"), m_tradingDay);
    j.insert(QStringLiteral("preBalance"), f.preBalance);
    j.insert(QStringLiteral("closeProfit"), f.closeProfit);
    j.insert(QStringLiteral("positionProfit"), f.positionProfit);
    j.insert(QStringLiteral("commission"), f.commission);
    j.insert(QStringLiteral("currMargin"), f.currMargin);
    j.insert(QStringLiteral("frozenMargin"), f.frozenMargin);
    j.insert(QStringLiteral("frozenCommission"), f.frozenCommission);
    j.insert(QStringLiteral("balance"), f.balance);
    j.insert(QStringLiteral("available"), f.available);
    // The day's self-trades, one per shared trade number, and by contract.
    QSet<qint64> selfTrades;
    QJsonObject byContract;
    for (const SimTrade& trade : m_books.value(userId).trades) {
        // Both sides of a self-trade sit in the list under one trade number, so the second one is
        // skipped to count the pair once.
        if (!trade.selfTrade || trade.tradingDay != m_tradingDay || selfTrades.contains(trade.tradeId))
            continue;
        selfTrades.insert(trade.tradeId);
        byContract.insert(trade.instrument, byContract.value(trade.instrument).toInt() + 1);
    }
    j.insert(QStringLiteral("selfTrades"), selfTrades.size());
    j.insert(QStringLiteral("selfTradesByContract"), byContract);
    return j;
}

QVector<SimPositionDetail> SimBroker::positionDetails(const QString& userId) const
{
    return m_books.value(userId).details;
}

// Includes lots already closed, whose volume is 0, so their closing figures stay visible. An
// unknown user gets an empty list.
QJsonArray SimBroker::positionDetailsJson(const QString& userId)
{
    QJsonArray list;
    auto it = m_books.find(userId);
    if (it == m_books.end())
        return list;
    for (const SimPositionDetail& detail : it.value().details) {
        QJsonObject j = SimJson::fromDetail(detail);
        const SimContract* contract = m_contracts->find(detail.instrument);
        const SimRates rates = ratesOf(detail.instrument);
        const bool today = detail.openDate == m_tradingDay;
        const double last = lastPrice(detail.instrument);
        // A multiplier of 0 makes both profit figures zero when the contract is not listed.
        const double multiplier = contract ? contract->multiplier : 0;
        const double basis = today ? detail.openPrice : detail.lastSettlement;
        j.insert(QStringLiteral("tradingDay"), m_tradingDay);
        j.insert(QStringLiteral("positionProfitByDate"),
                 (last - basis) * sign(detail.direction) * multiplier * detail.volume);
        j.insert(QStringLiteral("positionProfitByTrade"),
                 (last - detail.openPrice) * sign(detail.direction) * multiplier * detail.volume);
        j.insert(QStringLiteral("marginRateByMoney"),
                 detail.direction == '0' ? rates.longMarginByMoney : rates.shortMarginByMoney);
        j.insert(QStringLiteral("marginRateByVolume"),
                 detail.direction == '0' ? rates.longMarginByVolume : rates.shortMarginByVolume);
        // Before the day is settled the last price stands in as settlement price; rollTo settles
        // at the same price.
        j.insert(QStringLiteral("settlementPrice"), last);
        list.append(j);
    }
    return list;
}

QVector<SimOrder> SimBroker::orders(const QString& userId) const
{
    return m_books.value(userId).orders;
}

QVector<SimTrade> SimBroker::trades(const QString& userId) const
{
    return m_books.value(userId).trades;
}

// Returns the events after the given number. Event n sits at index n - 1, so starting at index seq
// skips those already seen: with 5 events, seq 3 yields numbers 4 and 5. Zero or a negative number
// returns the whole list.
QJsonArray SimBroker::eventsSince(const QString& userId, int seq) const
{
    QJsonArray list;
    auto it = m_books.constFind(userId);
    if (it == m_books.constEnd())
        return list;
    const QVector<QJsonObject>& events = it.value().events;
    for (int i = std::max(0, seq); i < events.size(); ++i)
        list.append(events.at(i));
    return list;
}

// Equals the number of stored events because emitEvent numbers them from 1 without gaps. It falls
// back to 0 when rollTo clears the list.
int SimBroker::lastSeq(const QString& userId) const
{
    auto it = m_books.constFind(userId);
    return it == m_books.constEnd() ? 0 : it.value().events.size();
}

// References that are not plain integers convert to 0 and so do not affect the result.
int SimBroker::maxOrderRef(const QString& userId) const
{
    int highest = 0;
    auto it = m_books.constFind(userId);
    if (it == m_books.constEnd())
        return 0;
    for (const SimOrder& order : it.value().orders)
        highest = std::max(highest, order.orderRef.toInt());
    return highest;
}

// Numbers the event, then stores it twice: in the book, where clients can ask for it again, and in
// the queue that takeEvents empties. The number depends on the list's size, so it must be set
// before appending, and events must not be removed one by one.
void SimBroker::emitEvent(Book& book, QJsonObject body)
{
    body.insert(QStringLiteral("seq"), book.events.size() + 1);
    book.events.append(body);
    m_pending.append(SimEvent{book.account.userId, body});
}

void SimBroker::emitOrder(Book& book, const SimOrder& order)
{
    QJsonObject body;
    body.insert(QStringLiteral("event"), QStringLiteral("order"));
    body.insert(QStringLiteral("order"), SimJson::fromOrder(order));
    emitEvent(book, body);
}

void SimBroker::emitTrade(Book& book, const SimTrade& trade)
{
    QJsonObject body;
    body.insert(QStringLiteral("event"), QStringLiteral("trade"));
    body.insert(QStringLiteral("trade"), SimJson::fromTrade(trade));
    emitEvent(book, body);
}

// Hands over the queue and leaves it empty, so each event is returned by this call once.
QVector<SimEvent> SimBroker::takeEvents()
{
    QVector<SimEvent> events;
    events.swap(m_pending);
    return events;
}

// Settles every account and starts the next trading day; returns true only when that happened.
// Days are compared as text, so they need a format that sorts by date. The first day after an
// empty state is merely adopted. The market and m_tradingDay change last, because the settlement
// still needs the old prices and the old day.
bool SimBroker::rollTo(const QString& tradingDay, const QDateTime& now)
{
    if (tradingDay.isEmpty() || tradingDay == m_tradingDay)
        return false;
    if (m_tradingDay.isEmpty()) {
        m_tradingDay = tradingDay;
        return false;
    }
    if (tradingDay < m_tradingDay)
        return false; // a clock set back does not undo a settlement
    const QString time = now.time().toString(QStringLiteral("hh:mm:ss"));
    for (auto it = m_books.begin(); it != m_books.end(); ++it) {
        Book& book = it.value();
        for (SimOrder& order : book.orders) {
            if (!order.isActive())
                continue;
            order.status = '5';
            order.statusMsg = QStringLiteral("交易日结束，报单已撤");
            order.cancelTime = time;
            order.updateTime = time;
            order.frozenMargin = 0;
            order.frozenCommission = 0;
            // The book's events are cleared further down, so these cancellations reach listeners
            // through the pending queue and not through eventsSince.
            emitOrder(book, order);
        }
        // Taken while m_tradingDay is still the old day, so today's lots are valued from their
        // open price. The floating profit becomes part of the new starting balance, which is why
        // each lot's basis moves to the settlement price below.
        const SimAccountFigures f = figures(it.key());
        book.account.preBalance = f.balance;
        book.account.closeProfit = 0;
        book.account.commission = 0;
        QVector<SimPositionDetail> kept;
        for (SimPositionDetail detail : book.details) {
            if (detail.volume <= 0)
                continue;
            const SimContract* contract = m_contracts->find(detail.instrument);
            // A long lot opened at 3400 with the last price at 3450 and multiplier 10 has just put
            // 500 into the balance; from now on its profit counts from 3450.
            detail.lastSettlement = lastPrice(detail.instrument);
            detail.closeVolume = 0;
            detail.closeAmount = 0;
            detail.closeProfitByDate = 0;
            detail.closeProfitByTrade = 0;
            // Margin follows the new settlement price. A lot whose contract is not listed keeps
            // its previous margin.
            if (contract)
                detail.margin = marginOf(ratesOf(detail.instrument), *contract, detail.direction, detail.lastSettlement,
                                         detail.volume);
            kept.append(detail);
        }
        book.details = kept;
        book.orders.clear();
        book.trades.clear();
        book.events.clear();
    }
    // Must follow the loop above, which reads the closing prices of the old day from the market.
    m_market->newDay(now);
    m_tradingDay = tradingDay;
    for (auto it = m_books.constBegin(); it != m_books.constEnd(); ++it) {
        QJsonObject marker;
        marker.insert(QStringLiteral("event"), QStringLiteral("tradingDay"));
        marker.insert(QStringLiteral("tradingDay"), m_tradingDay);
        // Queued directly instead of through emitEvent, so the marker carries no sequence number
        // and the new day's numbering starts at 1 with the first order event.
        m_pending.append(SimEvent{it.key(), marker});
    }
    return true;
}

// Saves the books and counters. Events still waiting in the pending queue are not saved as such,
// and the market's state is not included.
QJsonObject SimBroker::toJson() const
{
    QJsonObject state;
    state.insert(QStringLiteral("version"), kStateVersion);
    state.insert(QStringLiteral("tradingDay"), m_tradingDay);
    // Written as text because JSON numbers are doubles, which cannot hold every 64-bit integer
    // exactly.
    state.insert(QStringLiteral("nextOrderSysId"), QString::number(m_nextOrderSysId));
    state.insert(QStringLiteral("nextTradeId"), QString::number(m_nextTradeId));
    QJsonObject accounts;
    for (auto it = m_books.constBegin(); it != m_books.constEnd(); ++it) {
        const Book& book = it.value();
        QJsonObject saved;
        saved.insert(QStringLiteral("preBalance"), book.account.preBalance);
        saved.insert(QStringLiteral("closeProfit"), book.account.closeProfit);
        saved.insert(QStringLiteral("commission"), book.account.commission);
        QJsonArray details, orders, trades, events;
        for (const SimPositionDetail& d : book.details)
            details.append(SimJson::fromDetail(d));
        for (const SimOrder& o : book.orders)
            orders.append(SimJson::fromOrder(o));
        for (const SimTrade& t : book.trades)
            trades.append(SimJson::fromTrade(t));
        for (const QJsonObject& e : book.events)
            events.append(e);
        saved.insert(QStringLiteral("details"), details);
        saved.insert(QStringLiteral("orders"), orders);
        saved.insert(QStringLiteral("trades"), trades);
        saved.insert(QStringLiteral("events"), events);
        accounts.insert(it.key(), saved);
    }
    state.insert(QStringLiteral("accounts"), accounts);
    return state;
}

// Replaces the whole state with a saved one. The version is checked first, and on a mismatch the
// current state stays untouched; a missing version reads as 0 and is refused too. The error
// pointer may be null.
bool SimBroker::restore(const QJsonObject& state, QString* error)
{
    if (state.value(QStringLiteral("version")).toInt() != kStateVersion) {
        if (error)
            *error = QStringLiteral("state file has version %1, expected %2")
                         .arg(state.value(QStringLiteral("version")).toInt())
                         .arg(kStateVersion);
        return false;
    }
    // Built separately and assigned at the end, so the current books are not mixed with the loaded
    // ones.
    QMap<QString, Book> books;
    const QJsonObject accounts = state.value(QStringLiteral("accounts")).toObject();
    for (auto it = accounts.constBegin(); it != accounts.constEnd(); ++it) {
        const QJsonObject saved = it.value().toObject();
        Book book;
        book.account.userId = it.key();
        // A missing starting balance falls back to the configured one; the other amounts fall back
        // to 0.
        book.account.preBalance = saved.value(QStringLiteral("preBalance")).toDouble(m_startingBalance);
        book.account.closeProfit = saved.value(QStringLiteral("closeProfit")).toDouble();
        book.account.commission = saved.value(QStringLiteral("commission")).toDouble();
        for (const QJsonValue& v : saved.value(QStringLiteral("details")).toArray())
            book.details.append(SimJson::toDetail(v.toObject()));
        for (const QJsonValue& v : saved.value(QStringLiteral("orders")).toArray()) {
            SimOrder order = SimJson::toOrder(v.toObject());
            // The account key decides the owner, because matchResting looks up the book by this
            // field.
            order.userId = it.key();
            book.orders.append(order);
        }
        for (const QJsonValue& v : saved.value(QStringLiteral("trades")).toArray())
            book.trades.append(SimJson::toTrade(v.toObject()));
        for (const QJsonValue& v : saved.value(QStringLiteral("events")).toArray())
            book.events.append(v.toObject());
        books.insert(it.key(), book);
    }
    m_books = books;
    // If the day is missing it becomes empty, and the next rollTo adopts its day without settling.
    m_tradingDay = state.value(QStringLiteral("tradingDay")).toString();
    // Counters start at 1 at the least; executeFill reads a trade number of 0 as none given.
    m_nextOrderSysId = std::max<qint64>(1, state.value(QStringLiteral("nextOrderSysId")).toString().toLongLong());
    m_nextTradeId = std::max<qint64>(1, state.value(QStringLiteral("nextTradeId")).toString().toLongLong());
    // Queued events describe the state that was just replaced, so they are dropped.
    m_pending.clear();
    return true;
}
