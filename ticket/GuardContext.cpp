/*
 * Gathers what the order checks need and hands it out as one GateState per contract. Order records
 * keep m_working in step with the orders still in the market, while order records, fills and
 * quotes feed m_counts; stateFor() joins both with what m_config holds at that moment. The two are
 * fed separately, so an order callback has to reach both onWorkingOrderRecord() and countOrder()
 * for the state to be complete. countsChanged() names the contract concerned, or carries an empty
 * name when the trading day changed.
 */
#include "ticket/GuardContext.h"

#include "base/Clock.h"
#include "base/ExchangeRules.h"
#include "base/OrderJournal.h"
#include "base/OrderRecordKeys.h"
#include "base/TradeRecordKeys.h"
#include "base/TradeWords.h"
#include "catalogue/InstrumentConfig.h"
#include "catalogue/QuoteRecordKeys.h"
#include "ticket/LimitHitJournal.h"
#include "trading/RtnOrderRecord.h"

#include <cmath>

namespace {

// Any status but these three, an empty one included, makes onWorkingOrderRecord() drop the order.
bool isWorking(const QString& status)
{
    return status == QLatin1String("a") || status == QLatin1String("1") || status == QLatin1String("3");
}

// The callback's record carries codes, the order history's working-order row
// the words the grids show ("买", "平今"): both mean the same order.
char directionCodeOf(const QString& text)
{
    if (text == TradeWords::buy() || text == TradeWords::buyOrder())
        return '0';
    if (text == TradeWords::sell() || text == TradeWords::sellOrder())
        return '1';
    // Text that is none of the known words is taken as a code, and its first character is used.
    // Empty text counts as a buy.
    return text.isEmpty() ? '0' : text.at(0).toLatin1();
}

char offsetCodeOf(const QString& text)
{
    if (text == TradeWords::open())
        return '0';
    if (text == TradeWords::close())
        return '1';
    if (text == TradeWords::closeToday())
        return '3';
    if (text == TradeWords::closeYesterday())
        return '4';
    // As with the direction, other text is taken as a code; empty text counts as an open.
    return text.isEmpty() ? '0' : text.at(0).toLatin1();
}

} // namespace

// config is not owned and has to outlive this object: the lambda given to m_counts and the methods
// below call through it.
GuardContext::GuardContext(InstrumentConfig* config, QObject* parent) : QObject(parent), m_config(config)
{
    m_counts.setExchangeOf([config](const QString& contract) { return config->exchangeOf(contract); });
}

void GuardContext::onWorkingOrderRecord(const Record& order)
{
    // The trimmed system id is the key of m_working, so a record that has none yet cannot be
    // tracked and is skipped.
    const QString id = order.value(OrderKey::OrderSysID).trimmed();
    if (id.isEmpty())
        return;
    m_workingListStale = true;
    if (!isWorking(order.value(OrderKey::OrderStatus))) {
        m_working.remove(id);
        return;
    }
    // The entry is built afresh and replaces any earlier one with this id, so the latest record
    // wins.
    GateWorkingOrder working;
    working.orderSysId = id;
    working.contract = order.value(OrderKey::InstrumentID).trimmed();
    working.buySell = directionCodeOf(order.value(OrderKey::Direction));
    working.openClose = offsetCodeOf(order.value(OrderKey::Offset));
    working.price = order.value(OrderKey::LimitPrice).toDouble();
    // A record that carries the pending volume is taken at its word. Otherwise it is the original
    // volume less the traded one: 5 ordered and 2 traded leaves 3.
    const auto pending = order.constFind(OrderKey::PendingVolume);
    working.pending = pending != order.constEnd() ? pending->toInt()
                                                  : order.value(OrderKey::VolumeTotalOriginal).toInt() -
                                                        order.value(OrderKey::VolumeTraded).toInt();
    m_working.insert(id, working);
}

void GuardContext::retainWorkingOrders(const QStringList& orderSysIds)
{
    // Stored keys are trimmed, so the ids passed in have to be trimmed too or their orders are
    // dropped. An empty list drops every order.
    const QSet<QString> keep(orderSysIds.begin(), orderSysIds.end());
    for (auto it = m_working.begin(); it != m_working.end();) {
        if (keep.contains(it.key())) {
            ++it;
        } else {
            // erase() returns the next element, so the iterator is advanced only for orders that
            // stay.
            it = m_working.erase(it);
            m_workingListStale = true;
        }
    }
}

const QVector<GateWorkingOrder>& GuardContext::workingOrders() const
{
    // The list is a cache of m_working, rebuilt on the first call after a change. The returned
    // reference shows the new contents after such a rebuild, so copy it to keep a snapshot, as
    // stateFor() does. Its order is that of the hash and means nothing.
    if (m_workingListStale) {
        m_workingList.clear();
        m_workingList.reserve(m_working.size());
        for (const GateWorkingOrder& working : m_working)
            m_workingList.append(working);
        m_workingListStale = false;
    }
    return m_workingList;
}

std::optional<GateWorkingOrder> GuardContext::workingOrder(const QString& orderSysId) const
{
    const auto it = m_working.constFind(orderSysId.trimmed());
    if (it == m_working.constEnd())
        return std::nullopt;
    return *it;
}

void GuardContext::countOrder(const Record& order)
{
    if (m_counts.addOrder(order))
        emit countsChanged(order.value(OrderKey::InstrumentID).trimmed());
}

void GuardContext::countOrder(const Record& order, const QString& timeCondition)
{
    // A storm of callbacks that counts nothing new (most of them) tells the ticket nothing.
    if (m_counts.addOrder(order, timeCondition))
        emit countsChanged(order.value(OrderKey::InstrumentID).trimmed());
}

void GuardContext::countTrade(const Record& trade)
{
    if (m_counts.addTrade(trade))
        emit countsChanged(trade.value(TradeKey::InstrumentID).trimmed());
}

GuardContext::Record GuardContext::queriedOrderRecord(const mt5RtnOrder& order)
{
    Record record = orderRecordFromRtnOrder(order);
    // An unset time condition is left out of the record rather than stored as a null character.
    if (order.TimeCondition != '\0')
        record.insert(OrderKey::TimeCondition, QString(QChar::fromLatin1(order.TimeCondition)));
    return record;
}

// Signals wait until all orders are counted and go out once per contract: 40 orders in two
// contracts give two signals. Unlike countOrder(), it signals even if nothing moved.
void GuardContext::countQueriedOrders(const std::vector<mt5RtnOrder>& orders)
{
    QSet<QString> contracts;
    for (const mt5RtnOrder& order : orders) {
        const Record record = queriedOrderRecord(order);
        m_counts.addOrder(record);
        contracts.insert(record.value(OrderKey::InstrumentID));
    }
    for (const QString& contract : qAsConst(contracts))
        emit countsChanged(contract);
}

void GuardContext::setTradingDay(const QString& tradingDay)
{
    const QString before = m_counts.tradingDay();
    m_counts.setTradingDay(tradingDay);
    // Read back from m_counts rather than taken from the argument, so the change is judged by the
    // day m_counts really holds.
    const QString day = m_counts.tradingDay();
    // The journal has to be open by the time the day changes, because a later call with the same
    // day does not read the hits again.
    if (day != before && OrderJournal::instance()->isOpen()) {
        const QHash<QString, QString> hits = LimitHitJournal::read(OrderJournal::instance()->filePath(day));
        for (auto it = hits.constBegin(); it != hits.constEnd(); ++it)
            m_counts.setLimitHit(it.key(), it.value());
    }
    // The first day set after start replaces no earlier one and is not signalled.
    if (day != before && !before.isEmpty())
        emit countsChanged(QString());
}

void GuardContext::onMarketData(const MarketQuoteBatch& quotes)
{
    for (const MarketQuotePtr& quote : quotes) {
        // A contract already marked is skipped before any lookup, so the first hit of the day
        // stands and later quotes cost little.
        if (!quote || quote->contract.isEmpty() || !m_counts.limitHitTime(quote->contract).isEmpty())
            continue;
        const QString exchange = m_config->exchangeOf(quote->contract);
        if (ExchangeRules::of(exchange).limitHitCancelLimit <= 0)
            continue;
        const double tick = m_config->contractTick(quote->contract).value_or(0.0);
        if (!AbnormalTradingCounts::atPriceLimit(quote->lastPrice, quote->upperLimit, quote->lowerLimit, tick))
            continue;
        // The quote's own time is the exchange's, as the cancel times are.
        QString time = quote->tradeTime.left(8);
        // A quote time that sessionOrderKey() cannot place is replaced by the panel's clock, so
        // the mark still has a time to compare with.
        if (AbnormalTradingCounts::sessionOrderKey(time).isEmpty())
            time = Clock::now().time().toString(QStringLiteral("hh:mm:ss"));
        if (!m_counts.setLimitHit(quote->contract, time))
            continue;
        // Compared in whole ticks, because two doubles for one price can differ in their last
        // digits: with a tick of 0.2, 3500.2 rounds to 17501 on both sides.
        const bool upper = std::llround(quote->lastPrice / tick) == std::llround(quote->upperLimit / tick);
        // Written down so that setTradingDay() can restore the mark after a restart within the
        // same day.
        LimitHitJournal::write(quote->contract, exchange, upper ? QStringLiteral("upper") : QStringLiteral("lower"),
                               quote->lastPrice, time);
        emit countsChanged(quote->contract);
    }
}

// No signal is sent; the amount shows up in the next stateFor(). An empty optional means the
// amount is not known.
void GuardContext::setAvailable(std::optional<double> available)
{
    m_available = available;
}

void GuardContext::setOptions(const GuardOptions& options)
{
    // Setting equal options again is silent, so listeners of optionsChanged() run only on a real
    // change.
    if (options == m_options)
        return;
    m_options = options;
    emit optionsChanged();
}

// The result is a snapshot of this moment and does not follow later updates, so it should be
// fetched anew for each decision.
GateState GuardContext::stateFor(const QString& contract) const
{
    GateState state;
    state.positions = m_config->positionSnapshot();
    state.positionsKnown = m_positionsKnown;
    state.workingOrders = workingOrders();
    if (const MarketQuotePtr quote = m_config->latestQuote(contract)) {
        state.tickKnown = true;
        state.lastPrice = quote->lastPrice;
        state.upperLimit = quote->upperLimit;
        state.lowerLimit = quote->lowerLimit;
    } else {
        // Without a typed quote the prices come from the text record. All three must parse for
        // tickKnown to be true; if only the last price does, it is still filled in but tickKnown
        // stays false.
        const MarketRecord record = m_config->latestTick(contract);
        bool last = false, upper = false, lower = false;
        state.lastPrice = record.value(QuoteKey::LastPrice).toDouble(&last);
        state.upperLimit = record.value(QuoteKey::UpperLimit).toDouble(&upper);
        state.lowerLimit = record.value(QuoteKey::LowerLimit).toDouble(&lower);
        state.tickKnown = last && upper && lower;
    }
    // An unknown tick size is passed on as 0, and so is an unknown multiplier below.
    state.tickSize = m_config->contractTick(contract).value_or(0.0);
    state.product = m_config->productOf(contract);
    state.marginRate = m_config->marginRate(contract);
    state.multiplier = m_config->contractMultiplier(contract).value_or(0);
    state.available = m_available;
    state.orderCount = m_config->orderCount();
    state.orderCountLimit = m_config->orderCountLimit();
    state.cancelCount = m_config->cancelCount();
    state.cancelCountLimit = m_config->cancelCountLimit();
    state.counts = m_counts.of(contract);
    state.options = m_options;
    return state;
}
