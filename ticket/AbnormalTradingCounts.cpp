#include "ticket/AbnormalTradingCounts.h"

#include "base/ExchangeRules.h"
#include "base/OrderRecordKeys.h"
#include "base/TradeRecordKeys.h"

namespace {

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
    m_orders.clear();
    m_tradeSides.clear();
    m_counts.clear();
}

void AbnormalTradingCounts::setExchangeOf(std::function<QString(const QString&)> exchangeOf)
{
    m_exchangeOf = std::move(exchangeOf);
}

bool AbnormalTradingCounts::isDayEndExpiry(const Record& order)
{
    // Every exchange's day session has closed by 15:15 and its night auction
    // opens at 20:55: a cancel stamped between is the exchange's own.
    const QString time = field(order, OrderKey::CancelTime);
    return time > QLatin1String("15:15:00") && time < QLatin1String("20:55:00");
}

bool AbnormalTradingCounts::countsAsCancel(const Record& order)
{
    if (field(order, OrderKey::OrderStatus) != QLatin1String("5"))
        return false;
    // An immediate order's remainder goes by the exchange's hand, not the trader's.
    if (field(order, OrderKey::TimeCondition) == QLatin1String("1"))
        return false;
    return !isDayEndExpiry(order);
}

bool AbnormalTradingCounts::isLargeCancel(const Record& order, int largeOrderLots)
{
    return largeOrderLots > 0 && countsAsCancel(order) &&
           field(order, OrderKey::VolumeTotalOriginal).toLongLong() >= largeOrderLots;
}

void AbnormalTradingCounts::apply(const OrderMark& mark, int sign)
{
    Counts& counts = m_counts[mark.contract];
    if (mark.cancel)
        counts.cancels += sign;
    if (mark.large)
        counts.largeCancels += sign;
}

void AbnormalTradingCounts::addOrder(const Record& order)
{
    const QString id = field(order, OrderKey::OrderSysID);
    const QString contract = field(order, OrderKey::InstrumentID);
    if (id.isEmpty() || contract.isEmpty())
        return;
    QString exchange = field(order, OrderKey::ExchangeID);
    if (exchange.isEmpty())
        exchange = field(order, OrderKey::QueryExchangeId);
    if (exchange.isEmpty() && m_exchangeOf)
        exchange = m_exchangeOf(contract);
    OrderMark mark;
    mark.contract = contract;
    mark.cancel = countsAsCancel(order);
    mark.large = isLargeCancel(order, ExchangeRules::of(exchange).largeOrderLots);
    const auto known = m_orders.constFind(id);
    if (known != m_orders.constEnd()) {
        // A cancelled order stays cancelled: a record that says less is an older one.
        if (known->cancel && !mark.cancel)
            return;
        apply(*known, -1);
    }
    m_orders.insert(id, mark);
    apply(mark, +1);
}

void AbnormalTradingCounts::addTrade(const Record& trade)
{
    const QString id = field(trade, TradeKey::TradeID);
    const QString contract = field(trade, TradeKey::InstrumentID);
    const QString direction = field(trade, TradeKey::Direction);
    if (id.isEmpty() || contract.isEmpty() || direction.isEmpty())
        return;
    // Trade numbers are the exchange's per contract.
    QSet<QString>& sides = m_tradeSides[contract + QLatin1Char('\n') + id];
    const bool wasBoth = sides.size() > 1;
    sides.insert(direction);
    if (!wasBoth && sides.size() > 1)
        ++m_counts[contract].selfTrades;
}

AbnormalTradingCounts::Counts AbnormalTradingCounts::of(const QString& contract) const
{
    return m_counts.value(contract);
}
