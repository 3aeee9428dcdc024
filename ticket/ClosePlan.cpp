/*
 * Turns a snapshot of positions into lists of close orders and sends nothing itself.
 * closePosition, reverse and closeAll differ in which sides they hand to closeSide and in what
 * they add afterwards. closeSide reads the held lots, fills one order as a pattern, finds the lots
 * still free of working closes and lets OffsetPlan split them into orders. Orders and notes
 * collect in the Result passed by reference. Nothing is remembered between calls, so a second call
 * with the same snapshot and working orders plans the same lots again.
 */
#include "ticket/ClosePlan.h"

#include "base/TradeWords.h"
#include "positions/PositionSummaryBook.h"
#include "ticket/OffsetPlan.h"

namespace {

QString sideWord(bool longSide)
{
    return longSide ? QStringLiteral("多头") : QStringLiteral("空头");
}

// Looks the summary up under contract, underscore and the buy or sell word of the side. Every flag
// other than "0" gives '1', an empty one included.
char hedgeOf(const PositionSummaryMap& snapshot, const QString& contract, bool longSide)
{
    const PositionSummary summary =
        snapshot.value(contract + QLatin1Char('_') + (longSide ? TradeWords::buy() : TradeWords::sell()));
    // The position's own flag: closing a hedge position as a speculation would be refused.
    return summary.hedgeFlag == QLatin1String("0") ? '0' : '1';
}

} // namespace

QVector<QPair<QString, bool>> ClosePlan::heldSides(const PositionSummaryMap& snapshot)
{
    QVector<QPair<QString, bool>> sides;
    for (auto it = snapshot.constBegin(); it != snapshot.constEnd(); ++it) {
        // Today's and older lots count together: 0 today and 3 old is still a held side.
        if (it->todayVolume + it->oldVolume <= 0)
            continue;
        const QString direction = PositionSummaryBook::directionOfKey(it.key());
        // The direction is reduced to a bool below, so without this check a key with any other
        // word would pass as a short position.
        if (direction != TradeWords::buy() && direction != TradeWords::sell())
            continue;
        sides.append({PositionSummaryBook::contractOfKey(it.key()), direction == TradeWords::buy()});
    }
    return sides;
}

int ClosePlan::heldSide(const PositionSummaryMap& snapshot, const QString& contract)
{
    // These totals include lots already tied up in working closes, so a side reported as held may
    // still have nothing left to close.
    const bool longHeld = PositionLots::held(snapshot, contract, true).total() > 0;
    const bool shortHeld = PositionLots::held(snapshot, contract, false).total() > 0;
    if (longHeld && shortHeld)
        return 2;
    if (longHeld)
        return 1;
    return shortHeld ? 0 : -1;
}

void ClosePlan::closeSide(Result& result, const QString& contract, bool longSide, const PositionSummaryMap& snapshot,
                          const WorkingOrders& working, const Market& market, TicketOrder::Origin origin,
                          int* closedLots, TicketOrder* template_)
{
    // Zeroed before the first return, so the caller reads 0 on each path that plans no order.
    if (closedLots)
        *closedLots = 0;
    const PositionLots held = PositionLots::held(snapshot, contract, longSide);
    if (held.total() <= 0)
        return;
    TicketOrder order;
    order.contract = contract;
    // An empty std::function throws when called. Without exchangeOf the exchange stays empty;
    // without bestPrices both prices are 0 and the price check below ends the plan.
    order.exchange = market.exchangeOf ? market.exchangeOf(contract) : QString();
    // A close trades against the position: long lots are sold ('1') at the bid, short lots bought
    // back ('0') at the ask. With bid 99 and ask 100, a long closes at 99 and a short at 100.
    order.buySell = longSide ? '1' : '0';
    order.hedge = hedgeOf(snapshot, contract, longSide);
    order.priceTypeId = 3; // 对手价
    order.origin = origin;
    const BestPrices prices = market.bestPrices ? market.bestPrices(contract) : BestPrices{};
    order.price = longSide ? prices.bid : prices.ask;
    // Copied before a volume or open/close flag is set here; reverse fills in both for its opening
    // order.
    if (template_)
        *template_ = order;
    const PositionLots free = PositionLots::closable(order.exchange, held, working, contract, longSide);
    // The side is held but nothing is free, so the note gives the held total rather than the free
    // one.
    if (free.total() <= 0) {
        result.notes.append(
            QStringLiteral("%1 %2 %3手已全部在平仓挂单中").arg(contract, sideWord(longSide)).arg(held.total()));
        return;
    }
    // Written as a negated comparison so that NaN is turned away along with 0 and negative prices.
    if (!(order.price > 0.0)) {
        result.notes.append(QStringLiteral("%1 %2 无对手价，未平仓").arg(contract, sideWord(longSide)));
        return;
    }
    // Only closes: OffsetPlan's open leg would take lots no position has.
    QVector<OffsetPlan::Leg> legs = OffsetPlan::legs(order.exchange, free, free.total());
    // Counted from the legs, so that reverse opens what was really planned to close.
    int lots = 0;
    for (const OffsetPlan::Leg& leg : qAsConst(legs))
        lots += leg.volume;
    result.orders += OffsetPlan::ordersOf(order, legs);
    if (closedLots)
        *closedLots = lots;
}

ClosePlan::Result ClosePlan::closePosition(const QString& contract, const PositionSummaryMap& snapshot,
                                           const WorkingOrders& working, const Market& market)
{
    Result result;
    closeSide(result, contract, true, snapshot, working, market, TicketOrder::Origin::ClosePosition, nullptr, nullptr);
    closeSide(result, contract, false, snapshot, working, market, TicketOrder::Origin::ClosePosition, nullptr, nullptr);
    // closeSide leaves both lists untouched for a side without lots, so this line appears when
    // neither side is held.
    if (result.orders.isEmpty() && result.notes.isEmpty())
        result.notes.append(QStringLiteral("%1 没有持仓").arg(contract));
    return result;
}

ClosePlan::Result ClosePlan::reverse(const QString& contract, bool longSide, const PositionSummaryMap& snapshot,
                                     const WorkingOrders& working, const Market& market)
{
    Result result;
    int closed = 0;
    TicketOrder open;
    closeSide(result, contract, longSide, snapshot, working, market, TicketOrder::Origin::Reverse, &closed, &open);
    if (closed <= 0) {
        // A note is already there when lots were held but tied up or without a price; saying "no
        // position" as well would contradict it.
        if (result.notes.isEmpty())
            result.notes.append(QStringLiteral("%1 没有%2持仓").arg(contract, sideWord(longSide)));
        return result;
    }
    // The same side and price as the close: a sell that closes the long side opens the short one.
    open.openClose = '0';
    // Matches the planned closes, not the whole position: if 3 of 5 held lots could be closed, 3
    // are opened.
    open.volume = closed;
    result.orders.append(open);
    return result;
}

ClosePlan::Result ClosePlan::closeAll(const PositionSummaryMap& snapshot, const WorkingOrders& working,
                                      const Market& market)
{
    Result result;
    // A side that cannot be closed adds its note and the loop goes on. An empty snapshot gives an
    // empty Result without a note, unlike closePosition.
    for (const auto& side : heldSides(snapshot))
        closeSide(result, side.first, side.second, snapshot, working, market, TicketOrder::Origin::CloseAll, nullptr,
                  nullptr);
    return result;
}
