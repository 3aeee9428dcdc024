/*
 * Decides whether an order or a cancel passes, raises warnings or is refused, from the order and a
 * filled-in GateState. For an order, decide() runs the rows of orderChecks() in turn and gather()
 * folds each finding into one GateDecision, stopping at the first refusal. decidePlan() does this
 * for several orders and merges their warnings. decideCancel() weighs a cancel against the
 * exchange's count lines and the session threshold, and can warn but not refuse. The other public
 * functions turn orders, counts and decisions into ticket text and journal JSON.
 */
#include "ticket/OrderGate.h"

#include "base/ExchangeRules.h"
#include "base/TradeWords.h"
#include "ticket/TicketRules.h"
#include "trading/OrderRefusal.h"

#include <QJsonArray>

#include <cmath>

namespace {

using namespace TicketRules;

// Slack for comparing prices held as doubles, so that a price equal to a limit apart from rounding
// noise counts as equal.
constexpr double kPriceEpsilon = 1e-7;

// A default finding has the verdict Pass and empty texts; gather() drops it, so passed checks
// leave no trace in the decision.
GateFinding pass()
{
    return GateFinding{};
}

// The check name is passed in by each row function and not taken from the row in orderChecks(), so
// the two literals must be kept the same when a row is renamed.
GateFinding finding(GateVerdict verdict, const char* check, const QString& title, const QString& text)
{
    GateFinding f;
    f.verdict = verdict;
    f.check = QString::fromLatin1(check);
    f.title = title;
    f.text = text;
    return f;
}

const QString& refusedTitle()
{
    // The title is built once and lives until the program ends, which is why a reference to it can
    // be returned.
    static const QString title = QStringLiteral("报单失败");
    return title;
}

const QString& guardTitle()
{
    static const QString title = QStringLiteral("下单风控提示");
    return title;
}

// The order goes out with a price of its own (not a market call).
bool sendsPrice(const TicketOrder& order)
{
    return isLimitCall(chooseOrderCall(order.market, order.exchange, order.orderType));
}

// A typed or filled-in price the trader chose; the market type's filled limit price is not one.
bool hasChosenPrice(const TicketOrder& order)
{
    return !order.market && sendsPrice(order);
}

// Gives a QString so that lot counts can go into the arg() overload that takes several strings at
// once. It takes qint64 because the closable lots are summed in that width.
QString lots(qint64 volume)
{
    return QString::number(volume);
}

QString money(double value)
{
    return QString::number(value, 'f', 2);
}

// --- the rows, in the order they are asked ---

GateFinding contractNamed(const TicketOrder& order, const GateState&)
{
    // A contract of nothing but spaces counts as empty. The trimmed text is used for this test
    // only; later rows compare the contract as it was given.
    if (!order.contract.trimmed().isEmpty())
        return pass();
    return finding(GateVerdict::Refuse, "contract", refusedTitle(),
                   OrderRefusal::checkBoxText(OrderRefusal::Check::EmptyContract, order.contract, 0));
}

// Stands before the rows that compare the volume with an upper bound: a zero or negative volume
// would pass those, and decide() does not reach them once this row refuses.
GateFinding volumePositive(const TicketOrder& order, const GateState&)
{
    if (order.volume > 0)
        return pass();
    return finding(GateVerdict::Refuse, "volume", refusedTitle(),
                   OrderRefusal::checkBoxText(OrderRefusal::Check::BadVolume, order.contract, order.volume));
}

GateFinding lotsWithinLimit(const TicketOrder& order, const GateState& state)
{
    // The limit depends on the product and is inclusive: with a limit of 20, an order of 20 lots
    // passes and one of 21 is refused.
    const int limit = state.options.maxLotsOf(state.product);
    if (order.volume <= limit)
        return pass();
    return finding(GateVerdict::Refuse, "maxLots", refusedTitle(),
                   QStringLiteral("%1 手数 %2 超过单笔上限 %3 手").arg(order.contract).arg(order.volume).arg(limit));
}

// An order that goes out as a market call carries no price and passes. A market-type order that is
// sent as a limit call does carry one, so it is checked too.
GateFinding pricePositive(const TicketOrder& order, const GateState&)
{
    if (!sendsPrice(order) || order.price > 0.0)
        return pass();
    return finding(GateVerdict::Refuse, "price", refusedTitle(),
                   OrderRefusal::checkBoxText(OrderRefusal::Check::BadPrice, order.contract, order.price));
}

GateFinding priceOnTick(const TicketOrder& order, const GateState& state)
{
    // A tick size of zero means it is not known, and the test also keeps the division below from
    // dividing by zero. A price that is not positive was already refused by pricePositive().
    if (!state.options.priceTick || !sendsPrice(order) || order.price <= 0.0 || state.tickSize <= 0.0)
        return pass();
    const double ticks = order.price / state.tickSize;
    // The tolerance is a share of a tick, not an amount of money. With a tick of 0.1, the price
    // 0.3 divides to just under 3 in doubles and still passes, while 0.35 lies half a tick off and
    // is refused.
    if (std::fabs(ticks - std::round(ticks)) < 1e-6)
        return pass();
    return finding(GateVerdict::Refuse, "priceTick", refusedTitle(),
                   QStringLiteral("价格 %1 不是最小变动价位 %2 的整数倍")
                       .arg(generalNumber(order.price), generalNumber(state.tickSize)));
}

GateFinding priceWithinLimits(const TicketOrder& order, const GateState& state)
{
    // Only a price the trader chose is held to the limits. Without a tick the limits are not
    // known, so nothing can be said.
    if (!state.options.priceLimits || !hasChosenPrice(order) || !state.tickKnown)
        return pass();
    // A limit of zero counts as not given and switches off its own side only. With an upper limit
    // of 3291, a price of 3291 passes and 3292 is refused.
    if (state.upperLimit > 0.0 && order.price > state.upperLimit + kPriceEpsilon) {
        return finding(
            GateVerdict::Refuse, "priceLimits", refusedTitle(),
            QStringLiteral("价格 %1 超出涨停 %2").arg(generalNumber(order.price), generalNumber(state.upperLimit)));
    }
    if (state.lowerLimit > 0.0 && order.price < state.lowerLimit - kPriceEpsilon) {
        return finding(
            GateVerdict::Refuse, "priceLimits", refusedTitle(),
            QStringLiteral("价格 %1 低于跌停 %2").arg(generalNumber(order.price), generalNumber(state.lowerLimit)));
    }
    return pass();
}

// Lots that can still be closed, split by age. closableOf() keeps both figures at zero or above.
struct Closable {
    qint64 today = 0;
    qint64 old = 0;
};

// What the position of the side a close takes still offers, less what the
// trader's working closes of it already hold.
Closable closableOf(const TicketOrder& order, const GateState& state, bool tellsTodayApart)
{
    // A sell closes the long side, a buy the short side.
    const QString side = order.buySell == '1' ? TradeWords::buy() : TradeWords::sell();
    // The key must be built just like the keys of the snapshot, contract, underscore, side word. A
    // key that is not there yields a default PositionSummary, not an error.
    const PositionSummary position = state.positions.value(order.contract + QLatin1Char('_') + side);
    qint64 heldToday = 0;
    qint64 heldOld = 0;
    qint64 heldAny = 0;
    for (const GateWorkingOrder& working : state.workingOrders) {
        // Opening orders hold no lots of a position. A working close takes from the same side only
        // if its direction equals the order's.
        if (working.openClose == '0' || working.buySell != order.buySell || working.contract != order.contract)
            continue;
        // heldAny is filled only where the exchange does not tell today's lots apart, the other
        // two sums only where it does. The steps after the loop can therefore run for both kinds:
        // the unused sums are zero.
        if (!tellsTodayApart)
            heldAny += working.pending;
        else if (working.openClose == '3')
            heldToday += working.pending;
        else
            heldOld += working.pending;
    }
    Closable closable;
    // Held lots beyond the position leave zero, not a negative number that would eat into the
    // other part when the two are added.
    closable.today = std::max<qint64>(0, position.todayVolume - heldToday);
    closable.old = std::max<qint64>(0, position.oldVolume - heldOld);
    // Where any close takes any lots, the exchange closes the older ones first.
    const qint64 fromOld = std::min(heldAny, closable.old);
    // With 3 old lots, 4 of today's and 5 held, fromOld is 3, so old drops to 0 and the other 2
    // come off today's, leaving 2.
    closable.old -= fromOld;
    closable.today = std::max<qint64>(0, closable.today - (heldAny - fromOld));
    return closable;
}

GateFinding closeWithinPosition(const TicketOrder& order, const GateState& state)
{
    // Opens take nothing from a position. Until a position answer has arrived, an empty snapshot
    // would make each close look too large, so the row passes.
    if (!state.options.closableLots || order.openClose == '0' || !state.positionsKnown)
        return pass();
    const ExchangeRules& rules = ExchangeRules::of(order.exchange);
    const Closable closable = closableOf(order, state, rules.tellsTodayApart);
    // With 4 lots of today's and 3 older, 7 may be closed where the exchange does not tell them
    // apart. Where it does, a close-today order may take 4 and a plain close 3, and neither may
    // borrow from the other.
    qint64 allowed = closable.today + closable.old;
    if (rules.tellsTodayApart)
        allowed = order.openClose == '3' ? closable.today : closable.old;
    if (order.volume <= allowed)
        return pass();
    return finding(GateVerdict::Refuse, "closableLots", refusedTitle(),
                   QStringLiteral("%1 %2 %3 手超过可平仓位：可平今 %4 手，可平昨 %5 手")
                       .arg(order.contract, offsetWord(order.openClose), lots(order.volume), lots(closable.today),
                            lots(closable.old)));
}

GateFinding noSelfTrade(const TicketOrder& order, const GateState& state)
{
    if (!state.options.selfTrade)
        return pass();
    const bool buy = order.buySell == '0';
    // A market order takes whatever the other side offers.
    const bool priced = sendsPrice(order);
    for (const GateWorkingOrder& working : state.workingOrders) {
        // Only the opposite side of the same contract can meet this order, and only while lots are
        // pending.
        if (working.contract != order.contract || working.buySell == order.buySell || working.pending <= 0)
            continue;
        // A buy at 3300 crosses a working sell at 3300 or lower; a sell at 3300 crosses a working
        // buy at 3300 or higher. An order without a price crosses each opposite one.
        const bool crosses = !priced || (buy ? order.price >= working.price - kPriceEpsilon
                                             : order.price <= working.price + kPriceEpsilon);
        if (!crosses)
            continue;
        const QString text = QStringLiteral("%1 %2 %3 会与本账户挂单 %4（%5 %6）成交，构成自成交")
                                 .arg(order.contract, directionWord(order.buySell),
                                      priced ? generalNumber(order.price) : QStringLiteral("市价"), working.orderSysId,
                                      directionWord(working.buySell), generalNumber(working.price));
        // The first crossing order found settles the row; further ones are not listed. The option
        // picks both the verdict and the matching box title.
        return finding(state.options.selfTradeRefuses ? GateVerdict::Refuse : GateVerdict::Warn, "selfTrade",
                       state.options.selfTradeRefuses ? refusedTitle() : guardTitle(), text);
    }
    return pass();
}

GateFinding notFarThroughLast(const TicketOrder& order, const GateState& state)
{
    const int ticks = state.options.throughTicks;
    // A threshold of zero or less turns the row off. The last price and the tick size must both be
    // positive for a distance in ticks to mean anything.
    if (ticks <= 0 || !hasChosenPrice(order) || !state.tickKnown || state.lastPrice <= 0.0 || state.tickSize <= 0.0)
        return pass();
    const bool buy = order.buySell == '0';
    // Positive when the order is worse for the trader than the last price: a buy above it or a
    // sell below it. Orders on the better side come out negative and pass.
    const double through = buy ? order.price - state.lastPrice : state.lastPrice - order.price;
    // Rounding takes out the noise of the division. A buy at 3301 with the last price at 3290 and
    // a tick of 1 is 11 ticks through, which warns at a threshold of 10 but not at 11.
    const double throughTicks = std::round(through / state.tickSize);
    if (throughTicks <= ticks)
        return pass();
    // Each arg() call fills the lowest markers still left, so the tick count must come before the
    // threshold.
    return finding(GateVerdict::Warn, "throughTicks", guardTitle(),
                   QStringLiteral("%1 %2价 %3 %4最新价 %5 共 %6 跳，超过 %7 跳")
                       .arg(order.contract, directionWord(order.buySell), generalNumber(order.price),
                            buy ? QStringLiteral("高于") : QStringLiteral("低于"), generalNumber(state.lastPrice))
                       .arg(qint64(throughTicks))
                       .arg(ticks));
}

GateFinding marginWithinMoney(const TicketOrder& order, const GateState& state)
{
    // Only opens need margin. If the available money, the rate or the multiplier is not known, the
    // row passes, since no comparison can be made.
    if (!state.options.marginWarning || order.openClose != '0' || !state.available || !state.marginRate ||
        state.multiplier <= 0)
        return pass();
    // A market call has no price of its own, so its margin is estimated at the last price.
    const double price = sendsPrice(order) && order.price > 0.0 ? order.price : state.lastPrice;
    const double needed = order.volume * marginPerLot(*state.marginRate, price, state.multiplier, order.buySell == '1');
    // The slack is half a cent, so two amounts that look the same with two decimals do not raise a
    // warning through rounding alone.
    if (needed <= *state.available + 0.005)
        return pass();
    return finding(
        GateVerdict::Warn, "margin", guardTitle(),
        QStringLiteral("%1 本单保证金 %2 超过可用资金 %3").arg(order.contract, money(needed), money(*state.available)));
}

// "rb2705 今日撤单 499 次，达 500 次构成异常交易" once the count is within the
// warning share of the line, and always at the last one before it.
QString lineText(const QString& contract, const QString& what, int count, int line)
{
    return QStringLiteral("%1 今日%2 %3 次，达 %4 次构成异常交易").arg(contract, what).arg(count).arg(line);
}

// Shared by orderLineTexts() and decideCancel(), so that both name this count in the same words.
QString limitHitCancelWords()
{
    return QStringLiteral("涨跌停后撤单");
}

// Takes the count as it would stand after the action, so callers add 1 where the action itself may
// count. A line of zero or less means there is no line. With a line of 500 and 80 percent it is
// true from 400; with 0 percent only from 500. The products are taken in 64 bits so that large
// counts do not overflow.
bool nearLine(int countAfter, int line, int percent)
{
    if (line <= 0)
        return false;
    if (countAfter >= line)
        return true;
    return percent > 0 && qint64(countAfter) * 100 >= qint64(line) * percent;
}

QStringList orderLineTexts(const QString& contract, const QString& exchange, const QString& product,
                           const AbnormalTradingCounts::Counts& counts, int percent)
{
    const ExchangeRules& rules = ExchangeRules::of(exchange);
    QStringList texts;
    const int cancelLine = rules.cancelLimitOf(product);
    // Placing an order adds no cancel, so the cancel counts go in as they stand. The extra test of
    // percent silences these lines when the share is 0, even at or past the line, where nearLine()
    // alone would still be true.
    if (nearLine(counts.cancels, cancelLine, percent) && percent > 0)
        texts << lineText(contract, QStringLiteral("撤单"), counts.cancels, cancelLine);
    if (nearLine(counts.largeCancels, rules.largeCancelLimit, percent) && percent > 0)
        texts << lineText(contract, QStringLiteral("大额撤单"), counts.largeCancels, rules.largeCancelLimit);
    if (counts.limitHit && nearLine(counts.limitHitCancels, rules.limitHitCancelLimit, percent) && percent > 0)
        texts << lineText(contract, limitHitCancelWords(), counts.limitHitCancels, rules.limitHitCancelLimit);
    // An order may be the one that trades with itself next.
    if (nearLine(counts.selfTrades + 1, rules.selfTradeLimit, percent))
        texts << lineText(contract, QStringLiteral("自成交"), counts.selfTrades, rules.selfTradeLimit);
    return texts;
}

GateFinding exchangeCounts(const TicketOrder& order, const GateState& state)
{
    // Several lines may be near at once; they become one finding with one line of text for each.
    const QStringList texts =
        orderLineTexts(order.contract, order.exchange, state.product, state.counts, state.options.countWarnPercent);
    if (texts.isEmpty())
        return pass();
    return finding(GateVerdict::Warn, "exchangeCounts", guardTitle(), texts.join(QLatin1Char('\n')));
}

GateFinding orderCountThreshold(const TicketOrder&, const GateState& state)
{
    // Warns from the limit on: with a limit of 100, a count of 99 passes and 100 warns.
    if (state.orderCount < state.orderCountLimit)
        return pass();
    return finding(GateVerdict::Warn, "orderCountAlert", QStringLiteral("报单笔数超过阈值"),
                   QStringLiteral("报单笔数已超过阈值") + QString::number(state.orderCountLimit));
}

// The confirmation is an ordinary warning, so it is shown with the others and falls away when the
// order is refused. As the last row, its summary closes the warning text.
GateFinding confirmEveryOrder(const TicketOrder& order, const GateState& state)
{
    if (!state.options.confirmEveryOrder)
        return pass();
    return finding(GateVerdict::Warn, "confirmEveryOrder", QStringLiteral("确认下单"),
                   orderSummaryLine(OrderGate::orderSummaryOf(order)).trimmed());
}

// A refusal is final: later findings are ignored and earlier warnings dropped. Otherwise warnings
// pile up in the order they come and the verdict becomes Warn.
void gather(GateDecision* decision, const GateFinding& f)
{
    if (f.verdict == GateVerdict::Pass || decision->verdict == GateVerdict::Refuse)
        return;
    if (f.verdict == GateVerdict::Refuse) {
        // A refused order is not asked about.
        decision->verdict = GateVerdict::Refuse;
        decision->refusal = f;
        decision->warnings.clear();
        return;
    }
    decision->verdict = GateVerdict::Warn;
    decision->warnings.append(f);
}

// decide() leaves either a refusal or warnings, but a refused plan may hold both, the refusal
// being written first.
QJsonArray findingsJson(const GateDecision& decision)
{
    QJsonArray findings;
    auto add = [&findings](const GateFinding& f) {
        findings.append(QJsonObject{{QStringLiteral("check"), f.check},
                                    {QStringLiteral("verdict"), OrderGate::verdictName(f.verdict)},
                                    {QStringLiteral("text"), f.text}});
    };
    if (decision.verdict == GateVerdict::Refuse)
        add(decision.refusal);
    for (const GateFinding& f : decision.warnings)
        add(f);
    return findings;
}

// Writes each count beside its line, so that an entry can be read without knowing the exchange's
// rules. Both journalEntry() functions use it.
QJsonObject countsJson(const GateState& state, const QString& exchange)
{
    const ExchangeRules& rules = ExchangeRules::of(exchange);
    return QJsonObject{
        {QStringLiteral("cancels"), state.counts.cancels},
        {QStringLiteral("cancelLine"), rules.cancelLimitOf(state.product)},
        {QStringLiteral("largeCancels"), state.counts.largeCancels},
        {QStringLiteral("largeCancelLine"), rules.largeCancelLimit},
        {QStringLiteral("limitHit"), state.counts.limitHit},
        {QStringLiteral("limitHitCancels"), state.counts.limitHitCancels},
        {QStringLiteral("limitHitCancelLine"), rules.limitHitCancelLimit},
        {QStringLiteral("selfTrades"), state.counts.selfTrades},
        {QStringLiteral("selfTradeLine"), rules.selfTradeLimit},
        {QStringLiteral("warnPercent"), state.options.countWarnPercent},
    };
}

} // namespace

// Empty when nothing warned. A refused plan can still give text here, from the orders before the
// refused one.
QString GateDecision::warningText() const
{
    QStringList texts;
    for (const GateFinding& f : warnings)
        texts << f.text;
    return texts.join(QLatin1Char('\n'));
}

namespace OrderGate {

OrderSummary orderSummaryOf(const TicketOrder& order)
{
    OrderSummary summary;
    summary.contract = order.contract;
    summary.buySell = order.buySell;
    summary.openClose = order.openClose;
    // Price types outside 0 to 3 get an empty word, and priceTypeWord() is not asked about them.
    summary.priceWord = order.priceTypeId >= 0 && order.priceTypeId <= 3 ? priceTypeWord(order.priceTypeId) : QString();
    summary.price = order.price;
    summary.volume = order.volume;
    summary.hedge = order.hedge;
    summary.orderType = orderTypeOf(order.orderType);
    return summary;
}

// The order of the rows is part of the behaviour. Rows that can refuse stand before those that
// only warn, so the basic faults are named first, and later rows can count on a named contract and
// a positive volume. The table is built on the first call and shared afterwards.
const QVector<OrderCheckRow>& orderChecks()
{
    static const QVector<OrderCheckRow> rows{
        {"contract", contractNamed},
        {"volume", volumePositive},
        {"maxLots", lotsWithinLimit},
        {"price", pricePositive},
        {"priceTick", priceOnTick},
        {"priceLimits", priceWithinLimits},
        {"closableLots", closeWithinPosition},
        {"selfTrade", noSelfTrade},
        {"throughTicks", notFarThroughLast},
        {"margin", marginWithinMoney},
        {"exchangeCounts", exchangeCounts},
        {"orderCountAlert", orderCountThreshold},
        {"confirmEveryOrder", confirmEveryOrder},
    };
    return rows;
}

GateDecision decide(const TicketOrder& order, const GateState& state)
{
    GateDecision decision;
    for (const OrderCheckRow& row : orderChecks()) {
        gather(&decision, row.check(order, state));
        // The remaining rows are not run, as their findings would be dropped anyway.
        if (decision.verdict == GateVerdict::Refuse)
            break;
    }
    return decision;
}

// Calls stateOf once for each order it reaches, just before deciding on it. An empty plan passes,
// with refusedIndex left at -1.
GateDecision decidePlan(const QVector<TicketOrder>& orders, const std::function<GateState(const TicketOrder&)>& stateOf)
{
    GateDecision plan;
    for (int index = 0; index < orders.size(); ++index) {
        const GateDecision one = decide(orders.at(index), stateOf(orders.at(index)));
        if (one.verdict == GateVerdict::Refuse) {
            // Set by hand and not through gather(), which would clear the warnings of the earlier
            // orders that still go out. If the third order is refused, refusedIndex is 2 and the
            // warnings of the first two stay, though the verdict reads Refuse.
            plan.verdict = GateVerdict::Refuse;
            plan.refusal = one.refusal;
            plan.refusedIndex = index;
            return plan;
        }
        for (const GateFinding& f : one.warnings) {
            // One threshold or confirmation said once for the whole plan.
            bool said = false;
            // Two findings are the same only if check and text both match, so the same check with
            // other figures or another contract is still shown.
            for (const GateFinding& known : qAsConst(plan.warnings))
                said = said || (known.check == f.check && known.text == f.text);
            if (!said)
                gather(&plan, f);
        }
    }
    return plan;
}

GateDecision decideCancel(const GateCancel& cancel, const GateState& state)
{
    GateDecision decision;
    const ExchangeRules& rules = ExchangeRules::of(cancel.exchange);
    const int percent = state.options.countWarnPercent;
    const int cancelLine = rules.cancelLimitOf(state.product);
    // This cancel will itself count, hence the 1. With a line of 500 and a share of 0, the warning
    // comes at 499 cancels so far, and the text shows that 499. Unlike orderLineTexts(), a share
    // of 0 does not silence it.
    if (nearLine(state.counts.cancels + 1, cancelLine, percent)) {
        gather(&decision, finding(GateVerdict::Warn, "exchangeCounts", guardTitle(),
                                  lineText(cancel.contract, QStringLiteral("撤单"), state.counts.cancels, cancelLine)));
    }
    // A largeOrderLots of zero means the exchange has no such rule. The size compared is that of
    // the order being cancelled, and an order of exactly that size counts as large.
    if (rules.largeOrderLots > 0 && cancel.volume >= rules.largeOrderLots &&
        nearLine(state.counts.largeCancels + 1, rules.largeCancelLimit, percent)) {
        gather(&decision, finding(GateVerdict::Warn, "exchangeCounts", guardTitle(),
                                  lineText(cancel.contract, QStringLiteral("大额撤单"), state.counts.largeCancels,
                                           rules.largeCancelLimit)));
    }
    // Once the contract hit its limit today, this cancel is one after the hit.
    if (state.counts.limitHit && nearLine(state.counts.limitHitCancels + 1, rules.limitHitCancelLimit, percent)) {
        gather(&decision, finding(GateVerdict::Warn, "exchangeCounts", guardTitle(),
                                  lineText(cancel.contract, limitHitCancelWords(), state.counts.limitHitCancels,
                                           rules.limitHitCancelLimit)));
    }
    // The session threshold counts cancels across contracts and is tested apart from the
    // exchange's lines, so both may warn about one cancel.
    if (state.cancelCount >= state.cancelCountLimit) {
        gather(&decision, finding(GateVerdict::Warn, "cancelCountAlert", QStringLiteral("撤单笔数超过阈值"),
                                  QStringLiteral("撤单笔数已超过阈值") + QString::number(state.cancelCountLimit)));
    }
    return decision;
}

QString cancelAllQuestion(int orders, const GuardOptions& options)
{
    // Cancelling a single order, or none, does not ask even when the option is on.
    if (!options.confirmCancelAll || orders <= 1)
        return QString();
    return QStringLiteral("全撤 %1 笔未成交单？").arg(orders);
}

QString refusalLine(const TicketOrder& order, const GateDecision& decision)
{
    const QString& text = decision.refusal.text;
    // Some refusal texts already begin with the contract, others such as the price ones do not.
    // The contract is put in front only where it is missing, and an empty one is left out so that
    // no stray space leads the reason.
    const QString reason = text.startsWith(order.contract + QLatin1Char(' ')) || order.contract.isEmpty()
                               ? text
                               : order.contract + QLatin1Char(' ') + text;
    return QStringLiteral("下单失败（%1）").arg(reason);
}

QString cancelCountText(const QString& exchange, const QString& product, const AbnormalTradingCounts::Counts& counts)
{
    const int line = ExchangeRules::of(exchange).cancelLimitOf(product);
    if (line <= 0)
        return QString();
    return QStringLiteral("撤单 %1/%2").arg(counts.cancels).arg(line);
}

// Uses the count as it stands, without the cancel to come. With a line of 500 and a share of 80
// percent the ticket turns red at 400, while decideCancel() already warns at 399.
bool cancelCountAlarming(const QString& exchange, const QString& product, const AbnormalTradingCounts::Counts& counts,
                         const GuardOptions& options)
{
    const int line = ExchangeRules::of(exchange).cancelLimitOf(product);
    // Red from the warning share, or from the line itself when warnings are off.
    const int percent = options.countWarnPercent > 0 ? options.countWarnPercent : 100;
    // Without a line nothing is alarming. The product is taken in 64 bits, as in nearLine().
    return line > 0 && qint64(counts.cancels) * 100 >= qint64(line) * percent;
}

// These words go into the journal, so changing one changes what its readers find. The empty string
// is reached only by a value outside the enum.
QString verdictName(GateVerdict verdict)
{
    switch (verdict) {
    case GateVerdict::Pass:
        return QStringLiteral("pass");
    case GateVerdict::Warn:
        return QStringLiteral("warn");
    case GateVerdict::Refuse:
        return QStringLiteral("refuse");
    }
    return QString();
}

// Records the figures the decision was made on, so pass the same state that decide() was given.
QJsonObject journalEntry(const TicketOrder& order, const GateState& state, const GateDecision& decision)
{
    QJsonObject limits{
        {QStringLiteral("maxLots"), state.options.maxLotsOf(state.product)},
        {QStringLiteral("throughTicks"), state.options.throughTicks},
        {QStringLiteral("selfTradeRefuses"), state.options.selfTradeRefuses},
        {QStringLiteral("orderCountLimit"), state.orderCountLimit},
        {QStringLiteral("orderCount"), state.orderCount},
    };
    // Figures that were not known are left out, so that a missing key cannot be mistaken for a
    // price or an amount of zero.
    if (state.tickKnown) {
        limits.insert(QStringLiteral("lastPrice"), state.lastPrice);
        limits.insert(QStringLiteral("upperLimit"), state.upperLimit);
        limits.insert(QStringLiteral("lowerLimit"), state.lowerLimit);
    }
    if (state.available)
        limits.insert(QStringLiteral("available"), *state.available);
    limits.insert(QStringLiteral("counts"), countsJson(state, order.exchange));
    return QJsonObject{
        {QStringLiteral("kind"), QStringLiteral("gate")},
        {QStringLiteral("contract"), order.contract},
        {QStringLiteral("exchange"), order.exchange},
        {QStringLiteral("direction"), QString(QLatin1Char(order.buySell))},
        {QStringLiteral("offset"), QString(QLatin1Char(order.openClose))},
        {QStringLiteral("volume"), order.volume},
        {QStringLiteral("price"), order.price},
        {QStringLiteral("market"), order.market},
        {QStringLiteral("orderType"), orderTypeOf(order.orderType)},
        {QStringLiteral("decision"), verdictName(decision.verdict)},
        {QStringLiteral("findings"), findingsJson(decision)},
        {QStringLiteral("limits"), limits},
    };
}

// Has its own kind, so cancels can be told from orders in the journal, and carries the cancel
// threshold in place of the order limits.
QJsonObject journalEntry(const GateCancel& cancel, const GateState& state, const GateDecision& decision)
{
    return QJsonObject{
        {QStringLiteral("kind"), QStringLiteral("cancelGate")},
        {QStringLiteral("contract"), cancel.contract},
        {QStringLiteral("exchange"), cancel.exchange},
        {QStringLiteral("orderSysId"), cancel.orderSysId},
        {QStringLiteral("volume"), cancel.volume},
        {QStringLiteral("decision"), verdictName(decision.verdict)},
        {QStringLiteral("findings"), findingsJson(decision)},
        {QStringLiteral("limits"), QJsonObject{{QStringLiteral("cancelCount"), state.cancelCount},
                                               {QStringLiteral("cancelCountLimit"), state.cancelCountLimit},
                                               {QStringLiteral("counts"), countsJson(state, cancel.exchange)}}},
    };
}

} // namespace OrderGate
