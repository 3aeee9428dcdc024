/*
 * Keeps running totals of cancels, large cancels, self-trades and limit-hit cancels for each
 * contract over one trading day. addOrder reduces a record to an OrderMark, takes the mark held
 * for the same order number out of the totals and puts the new one in. setLimitHit and addOrder
 * compare times as keys from sessionOrderKey, so the hit and the cancels may arrive in either
 * order. addTrade collects the sides seen for a trade number and counts it once, when a second
 * side appears. A change from one known day to another empties all of this.
 */
#include "ticket/AbnormalTradingCounts.h"

#include "base/ExchangeRules.h"
#include "base/OrderRecordKeys.h"
#include "base/TradeRecordKeys.h"

#include <QTime>

#include <cmath>

namespace {

// A missing key reads as empty, like a blank value, so callers need only one isEmpty test.
QString field(const AbnormalTradingCounts::Record& record, const QString& key)
{
    return record.value(key).trimmed();
}

} // namespace

void AbnormalTradingCounts::setTradingDay(const QString& tradingDay)
{
    if (tradingDay.isEmpty() || tradingDay == m_tradingDay)
        return;
    const bool first = m_tradingDay.isEmpty();
    m_tradingDay = tradingDay;
    // Orders counted before any day was known are that day's.
    if (first)
        return;
    // These go together: the totals are the sum of the marks, and a mark left behind would later
    // be subtracted from a total that no longer contains it.
    m_orders.clear();
    m_tradeSides.clear();
    m_counts.clear();
    m_limitHitKeys.clear();
}

bool AbnormalTradingCounts::atPriceLimit(double lastPrice, double upperLimit, double lowerLimit, double tickSize)
{
    if (!std::isfinite(lastPrice) || !std::isfinite(tickSize) || tickSize <= 0.0 || lastPrice <= 0.0)
        return false;
    // Whole ticks: the feed's doubles of one price need not be equal bits.
    const auto ticks = [tickSize](double price) { return std::llround(price / tickSize); };
    // With a tick of 0.2, a price of 3500.2 becomes 17501 whole ticks, and the limits are compared
    // in that unit.
    const qint64 last = ticks(lastPrice);
    // Each limit is checked for itself, so one that is zero or not finite drops out and the other
    // can still match.
    const bool upper = std::isfinite(upperLimit) && upperLimit > 0.0 && last == ticks(upperLimit);
    const bool lower = std::isfinite(lowerLimit) && lowerLimit > 0.0 && last == ticks(lowerLimit);
    return upper || lower;
}

// The leading digit makes plain text order follow the trading day: "21:00:05" becomes "021:00:05",
// "01:30:00" becomes "101:30:00" and "09:30:00" becomes "109:30:00". Text after the seconds is cut
// off first, so every key has nine characters.
QString AbnormalTradingCounts::sessionOrderKey(const QString& time)
{
    const QString text = time.trimmed().left(8);
    if (!QTime::fromString(text, QStringLiteral("hh:mm:ss")).isValid())
        return QString();
    // The night session opens in the evening before the day session.
    return (text >= QLatin1String("18:00:00") ? QLatin1Char('0') : QLatin1Char('1')) + text;
}

bool AbnormalTradingCounts::setLimitHit(const QString& contract, const QString& time)
{
    const QString key = sessionOrderKey(time);
    const QString name = contract.trimmed();
    if (name.isEmpty() || key.isEmpty())
        return false;
    const auto known = m_limitHitKeys.constFind(name);
    // An equal or later time changes nothing and still counts as success, so the walk over all
    // orders below runs only for a first or an earlier hit.
    if (known != m_limitHitKeys.constEnd() && *known <= key)
        return true;
    m_limitHitKeys.insert(name, key);
    for (OrderMark& mark : m_orders) {
        if (mark.contract != name)
            continue;
        // The mark has to leave the totals before its flag changes, because apply reads the flags
        // to decide what to subtract. A cancel without a usable time stays out of the limit-hit
        // count.
        apply(mark, -1);
        mark.afterLimitHit = mark.cancel && !mark.cancelKey.isEmpty() && mark.cancelKey >= key;
        apply(mark, +1);
    }
    return true;
}

// Cuts the session digit off the key. A contract without a hit gives an empty text, which mid(1)
// leaves empty.
QString AbnormalTradingCounts::limitHitTime(const QString& contract) const
{
    return m_limitHitKeys.value(contract.trimmed()).mid(1);
}

// Asked only while addOrder marks a cancel, so setting it later does not recount orders already
// held.
void AbnormalTradingCounts::setExchangeOf(std::function<QString(const QString&)> exchangeOf)
{
    m_exchangeOf = std::move(exchangeOf);
}

bool AbnormalTradingCounts::isDayEndExpiry(const Record& order)
{
    // Every exchange's day session has closed by 15:15 and its night auction
    // opens at 20:55: a cancel stamped between is the exchange's own.
    const QString time = field(order, OrderKey::CancelTime);
    // Times of the form hh:mm:ss compare correctly as text. Both ends are outside the range:
    // 15:15:00 is still a trader's cancel, 15:15:01 is not. An empty time sorts before both and
    // gives false.
    return time > QLatin1String("15:15:00") && time < QLatin1String("20:55:00");
}

namespace {

// The time condition is a separate argument because addOrder may be given it apart from the
// record.
bool cancelCounts(const QString& status, const QString& timeCondition, const AbnormalTradingCounts::Record& order)
{
    if (status != QLatin1String("5"))
        return false;
    // An immediate order's remainder goes by the exchange's hand, not the trader's.
    if (timeCondition == QLatin1String("1"))
        return false;
    return !AbnormalTradingCounts::isDayEndExpiry(order);
}

} // namespace

bool AbnormalTradingCounts::countsAsCancel(const Record& order)
{
    return cancelCounts(field(order, OrderKey::OrderStatus), field(order, OrderKey::TimeCondition), order);
}

bool AbnormalTradingCounts::isLargeCancel(const Record& order, int largeOrderLots)
{
    // A limit of 0 means that no order is large. A volume that cannot be read becomes 0 and stays
    // below any positive limit.
    return largeOrderLots > 0 && countsAsCancel(order) &&
           field(order, OrderKey::VolumeTotalOriginal).toLongLong() >= largeOrderLots;
}

// Each mark held in m_orders is in the totals exactly once. Whoever changes or replaces one calls
// this with -1 before and +1 after.
void AbnormalTradingCounts::apply(const OrderMark& mark, int sign)
{
    Counts& counts = m_counts[mark.contract];
    if (mark.cancel)
        counts.cancels += sign;
    if (mark.large)
        counts.largeCancels += sign;
    if (mark.afterLimitHit)
        counts.limitHitCancels += sign;
}

QString AbnormalTradingCounts::contractKey(const QString& contract)
{
    auto it = m_counts.find(contract);
    if (it == m_counts.end())
        it = m_counts.insert(contract, Counts());
    // Returns the stored key rather than the argument, as copies of one QString share their text.
    // A contract seen for the first time gets an entry of zeros.
    return it.key();
}

bool AbnormalTradingCounts::addOrder(const Record& order)
{
    return addOrder(order, field(order, OrderKey::TimeCondition));
}

bool AbnormalTradingCounts::addOrder(const Record& order, const QString& timeCondition)
{
    const QString id = field(order, OrderKey::OrderSysID);
    const QString contract = field(order, OrderKey::InstrumentID);
    if (id.isEmpty() || contract.isEmpty())
        return false;
    OrderMark mark;
    mark.contract = contractKey(contract);
    mark.cancel = cancelCounts(field(order, OrderKey::OrderStatus), timeCondition.trimmed(), order);
    if (mark.cancel) {
        // The exchange (for its large size) only matters to a cancel.
        QString exchange = field(order, OrderKey::ExchangeID);
        if (exchange.isEmpty())
            exchange = field(order, OrderKey::QueryExchangeId);
        // The lookup is the last resort, after both fields of the record, and is tested first
        // because calling an empty std::function throws.
        if (exchange.isEmpty() && m_exchangeOf)
            exchange = m_exchangeOf(contract);
        const int largeOrderLots = ExchangeRules::of(exchange).largeOrderLots;
        mark.large = largeOrderLots > 0 && field(order, OrderKey::VolumeTotalOriginal).toLongLong() >= largeOrderLots;
    }
    if (mark.cancel) {
        mark.cancelKey = sessionOrderKey(field(order, OrderKey::CancelTime));
        // Empty while no hit is known, and the flag then stays false; setLimitHit sets it later
        // from the cancelKey stored here.
        const QString hitKey = m_limitHitKeys.value(contract);
        // A cancel in the second of the hit counts: the line is not to be crossed unseen.
        mark.afterLimitHit = !hitKey.isEmpty() && !mark.cancelKey.isEmpty() && mark.cancelKey >= hitKey;
    }
    bool changed = mark.cancel || mark.large;
    const auto known = m_orders.find(id);
    if (known != m_orders.end()) {
        // A cancelled order stays cancelled: a record that says less is an older one.
        if (known->cancel && !mark.cancel)
            return false;
        if (known->contract == mark.contract && known->cancel == mark.cancel && known->large == mark.large &&
            known->afterLimitHit == mark.afterLimitHit)
            return false;
        changed = changed || known->cancel || known->large;
        // Subtracted before the mark is overwritten, and from the contract the old mark names.
        apply(*known, -1);
        *known = mark;
    } else {
        m_orders.insert(id, mark);
    }
    apply(mark, +1);
    return changed;
}

bool AbnormalTradingCounts::addTrade(const Record& trade)
{
    const QString id = field(trade, TradeKey::TradeID);
    const QString contract = field(trade, TradeKey::InstrumentID);
    const QString direction = field(trade, TradeKey::Direction);
    if (id.isEmpty() || contract.isEmpty() || direction.isEmpty())
        return false;
    // One bit per side, so both sides of a trade fit in one number: 1 and 2 together make 3.
    const quint8 side = direction == QLatin1String("0") ? 1 : direction == QLatin1String("1") ? 2 : 4;
    // Trade numbers are the exchange's per contract.
    quint8& sides = m_tradeSides[contractKey(contract)][id];
    // sides & (sides - 1) drops the lowest bit, so it is non-zero only with two or more sides: 1
    // gives 0, 3 gives 2. The trade counts only on the step from one side to two, and a repeated
    // fill finds wasBoth already true.
    const bool wasBoth = (sides & (sides - 1)) != 0;
    sides |= side;
    if (wasBoth || (sides & (sides - 1)) == 0)
        return false;
    ++m_counts[contract].selfTrades;
    return true;
}

AbnormalTradingCounts::Counts AbnormalTradingCounts::of(const QString& contract) const
{
    // value() gives zeros for an unknown contract without adding an entry. limitHit is not kept in
    // m_counts and is filled in here. The name is looked up as given, so it must come without
    // blanks around it.
    Counts counts = m_counts.value(contract);
    counts.limitHit = m_limitHitKeys.contains(contract);
    return counts;
}
