#include "app/callbacks/CallbackDispatcher.h"

#include "app/callbacks/CallbackLog.h"
#include "app/callbacks/CallbackTexts.h"
#include "app/callbacks/CallbackTrace.h"
#include "base/Clock.h"
#include "base/OrderJournal.h"
#include "base/OrderRecordKeys.h"
#include "base/PositionDetailKeys.h"
#include "base/TradeRecordKeys.h"
#include "catalogue/InstrumentConfig.h"

#include <QDebug>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

const QString kOkSound = QStringLiteral(":/korvelApp/ok.wav");
const QString kStopsSound = QStringLiteral(":/korvelApp/stops.wav");

QString withoutColons(QString text)
{
    text.remove(QLatin1Char(':'));
    return text;
}

// Statuses that the working-orders grid is told about. "1" and "2" belong
// here too: a partial fill must update the row's pending lots, and an order
// that ends partly traded must leave the grid. "a" has no order number yet.
bool reachesWorkingOrders(const QString& status)
{
    static const QStringList statuses = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                         QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
    return statuses.contains(status);
}

} // namespace

CallbackDispatcher::CallbackDispatcher() = default;

CallbackDispatcher::CallbackDispatcher(Targets targets) : m_targets(std::move(targets)) {}

void CallbackDispatcher::setTargets(Targets targets)
{
    m_targets = std::move(targets);
}

void CallbackDispatcher::setScheduler(Scheduler scheduler)
{
    m_scheduler = std::move(scheduler);
}

void CallbackDispatcher::processDatagram(const QByteArray& datagram)
{
    dispatch(decodeCallbackDatagram(datagram, false));
}

void CallbackDispatcher::dispatch(const CallbackDatagram& d)
{
    // Here, not in one entry: live datagrams come decoded by the receiver and
    // must leave the same line as a single datagram handed in.
    qCDebug(callbackData) << "process Udp Data:" << d.bytes;
    // Read once, so that one datagram sees one state of the order query.
    const QString queryTime = InstrumentConfig::instance()->lastOrderQueryTime();
    if (!d.diagnostic.isEmpty())
        qDebug().noquote() << d.diagnostic;
    // Decoded without the query state (on the receiver's thread): an order
    // needs all its fields once the first order query is done.
    if (!d.usable || d.fields.size() < leastFieldCount(d.type, !queryTime.isEmpty()))
        return;

    switch (d.type) {
    case CallbackMessageType::PositionDetail:
        handlePositionDetail(d);
        break;
    case CallbackMessageType::TradingAccount:
        handleTradingAccount(d);
        break;
    case CallbackMessageType::MarginRate:
        handleMarginRate(d);
        break;
    case CallbackMessageType::CommissionRate:
        handleCommissionRate(d);
        break;
    case CallbackMessageType::Trade:
        handleTrade(d, queryTime);
        break;
    case CallbackMessageType::Order:
        handleOrder(d, queryTime);
        break;
    case CallbackMessageType::OrderInsertError:
    case CallbackMessageType::OrderActionError:
        handleOrderError(d, queryTime);
        break;
    case CallbackMessageType::TradingDay:
        qDebug().noquote() << QStringLiteral("交易库通知交易日:") << d.tradingDay;
        break;
    case CallbackMessageType::Unknown:
        break;
    }
    if (!d.tradingDay.isEmpty() && m_targets.tradingDaySeen)
        m_targets.tradingDaySeen(d.tradingDay);
}

void CallbackDispatcher::dispatchAll(const std::vector<CallbackDatagram>& batch)
{
    dispatchRun(batch.begin(), batch.end(), batch.size(), std::numeric_limits<qint64>::max());
    endOrderRun();
}

template <typename It> It CallbackDispatcher::dispatchRun(It first, It last, std::size_t maxRecords, qint64 untilMs)
{
    // Anything else in between ends a detail run first: it sees the grids, the
    // snapshot and the totals as they are after the details before it.
    // Nothing else reads the order grids, so one order run covers the rest.
    const bool orderRuns = m_targets.beginOrderRun && m_targets.endOrderRun;
    const bool fillRuns = m_targets.beginFillRun && m_targets.endFillRun;
    bool inRun = false;
    std::size_t done = 0;
    It at = first;
    while (at != last) {
        const CallbackDatagram& d = *at;
        const bool detail = d.type == CallbackMessageType::PositionDetail;
        if (detail && !inRun && m_targets.beginPositionDetailRun)
            m_targets.beginPositionDetailRun();
        else if (!detail && inRun && m_targets.endPositionDetailRun)
            m_targets.endPositionDetailRun();
        inRun = detail;
        if (orderRuns && !m_inOrderRun && d.type == CallbackMessageType::Order) {
            m_targets.beginOrderRun();
            m_inOrderRun = true;
        }
        if (fillRuns && !m_inFillRun && d.type == CallbackMessageType::Trade) {
            m_targets.beginFillRun();
            m_inFillRun = true;
        }
        dispatch(d);
        ++at;
        if (++done >= maxRecords ||
            (untilMs != std::numeric_limits<qint64>::max() && Clock::currentMSecsSinceEpoch() >= untilMs))
            break;
    }
    if (inRun && m_targets.endPositionDetailRun)
        m_targets.endPositionDetailRun();
    return at;
}

void CallbackDispatcher::endOrderRun()
{
    if (m_inFillRun) {
        m_inFillRun = false;
        m_targets.endFillRun();
    }
    if (!m_inOrderRun)
        return;
    m_inOrderRun = false;
    m_targets.endOrderRun();
}

void CallbackDispatcher::enqueue(std::vector<CallbackDatagram> batch)
{
    if (batch.empty())
        return;
    if (!hasQueued()) {
        m_queue = std::move(batch);
        m_next = 0;
        return;
    }
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(m_next));
    m_next = 0;
    m_queue.insert(m_queue.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
}

bool CallbackDispatcher::dispatchSlice()
{
    if (!hasQueued())
        return false;
    const std::size_t maxRecords = m_slice.maxRecords > 0 ? std::size_t(m_slice.maxRecords) : m_queue.size();
    // A clock set back ends no slice early; one set forward ends it after a record.
    const qint64 untilMs =
        m_slice.maxMs > 0 ? Clock::currentMSecsSinceEpoch() + m_slice.maxMs : std::numeric_limits<qint64>::max();
    const auto first = m_queue.begin() + static_cast<std::ptrdiff_t>(m_next);
    const auto stopped = dispatchRun(first, m_queue.end(), maxRecords, untilMs);
    m_next = static_cast<std::size_t>(stopped - m_queue.begin());
    if (hasQueued())
        return true;
    // One order run over every slice of a hand-over: the order grids sort
    // once for it (a sort of a history of ten thousand rows takes about as
    // long as a slice), not once per slice. Between two slices their rows
    // keep their places, new ones on top of the history and at the end of the
    // working orders, as the grids put them before they sort.
    endOrderRun();
    m_queue.clear();
    m_next = 0;
    return false;
}

void CallbackDispatcher::handlePositionDetail(const CallbackDatagram& d)
{
    qCDebug(callbackData).noquote() << d.text;
    const QString contract = d.record.value(DetailKey::InstrumentID);
    // An answer without any detail is its end marker alone, with every other field empty.
    const bool markerOnly = d.lastDetailOfAnswer && contract.isEmpty() && d.record.value(DetailKey::TradeID).isEmpty();
    if (!markerOnly) {
        if (m_targets.updatePositionDetail)
            m_targets.updatePositionDetail(d.record);
        // A detail without a contract names nothing the board could subscribe.
        if (contract.isEmpty()) {
            qDebug() << "持仓明细合约为空，不订阅行情";
        } else if (m_targets.subscribeContract && !(m_targets.isIgnored && m_targets.isIgnored(contract))) {
            m_targets.subscribeContract(contract);
        }
    }

    const double closeProfitByTrade = callbackNumber(d.record.value(DetailKey::closeProfitByTrade));
    if (closeProfitByTrade != 0.0 && m_targets.addCloseProfitByTrade)
        m_targets.addCloseProfitByTrade(closeProfitByTrade);
    if (!d.lastDetailOfAnswer)
        return;
    if (m_targets.completePositionDetailAnswer)
        m_targets.completePositionDetailAnswer();
    if (m_targets.commitCloseProfitByTrade)
        m_targets.commitCloseProfitByTrade();
}

void CallbackDispatcher::handleTradingAccount(const CallbackDatagram& d)
{
    const AccountFigures& a = d.account;
    if (m_targets.setStaticEquity)
        m_targets.setStaticEquity(a.staticEquity);
    if (m_targets.setCloseProfit)
        m_targets.setCloseProfit(a.closeProfit);
    if (m_targets.setMargin)
        m_targets.setMargin(a.margin);
    if (m_targets.setCommission)
        m_targets.setCommission(a.commission);
    if (m_targets.setFrozenMargin)
        m_targets.setFrozenMargin(a.frozenCommission + a.frozenMargin);
}

void CallbackDispatcher::handleMarginRate(const CallbackDatagram& d)
{
    // The first answer for a contract stays until the caches are cleared.
    if (InstrumentConfig::instance()->addMarginRate(d.rateContract, d.marginRate)) {
        qCDebug(callbackData).noquote() << QStringLiteral("保存保证金率 - 合约:") << d.rateContract
                                        << QStringLiteral("多头率:") << d.fields.value(5) << QStringLiteral("空头率:")
                                        << d.fields.value(7);
    } else {
        qCDebug(callbackData).noquote() << QStringLiteral("保证金率已存在，保留原值 - 合约:") << d.rateContract;
    }
}

void CallbackDispatcher::handleCommissionRate(const CallbackDatagram& d)
{
    InstrumentConfig::instance()->setCommissionRate(d.rateContract, d.commissionRate);
    qCDebug(callbackData).noquote() << QStringLiteral("保存手续费率 - 合约:") << d.rateContract
                                    << QStringLiteral("开仓:") << d.fields.value(5) << QStringLiteral("元/手")
                                    << QStringLiteral("平仓:") << d.fields.value(7) << QStringLiteral("元/手")
                                    << QStringLiteral("平今:") << d.fields.value(9) << QStringLiteral("元/手");
}

namespace {

// The journal's line of a callback: its kind and its record as the panel read
// it, extraKey (a field the record lacks) set to extraValue when given.
void journalCallback(const char* kind, const CallbackDispatcher::Record& record, const QString& extraKey = QString(),
                     const QString& extraValue = QString())
{
    OrderJournal::instance()->writeRecord(QLatin1String(kind), record, extraKey, extraValue);
}

} // namespace

void CallbackDispatcher::handleTrade(const CallbackDatagram& d, const QString& queryTime)
{
    journalCallback("trade", d.record);
    if (m_targets.tradeSeen)
        m_targets.tradeSeen(d.record);
    qCDebug(callbackData).noquote() << QStringLiteral("OnRtnTrade - 原始数据:") << d.text;
    qCDebug(callbackData).noquote() << CallbackTexts::tradeDiagnosticLine(d.record);
    if (m_targets.updateFillRecord) {
        m_targets.updateFillRecord(d.record);
        CallbackTrace::fillShown(d.record.value(TradeKey::TradeID));
    }
    if (!queryTime.isEmpty()) {
        const qint64 now = Clock::currentMSecsSinceEpoch();
        markAccountRequery(now);
        markPositionRequery(now);
    }
    showStatus(CallbackTexts::tradeMessage(d.record), false);
}

void CallbackDispatcher::handleOrder(const CallbackDatagram& d, const QString& queryTime)
{
    const Record& r = d.record;
    const QString orderSysId = r.value(OrderKey::OrderSysID);
    const QString status = r.value(OrderKey::OrderStatus);
    InstrumentConfig* config = InstrumentConfig::instance();
    if (m_targets.orderSeen || OrderJournal::instance()->isOpen()) {
        // The record itself lacks the time condition; neither the journal nor
        // the guard keeps the record, so it is not copied to add it.
        const QString timeCondition = d.fields.value(12);
        journalCallback("order", r, OrderKey::TimeCondition, timeCondition);
        if (m_targets.orderSeen)
            m_targets.orderSeen(r, timeCondition);
    }

    // Before the first order query the callbacks replay the day: count only.
    if (queryTime.isEmpty()) {
        config->countOrderCallback(orderSysId, status);
        return;
    }

    qCDebug(callbackData).noquote() << CallbackTexts::orderDiagnosticLine(r);

    const QString date = r.value(OrderKey::InsertDate);
    const QString insertStamp = date + withoutColons(r.value(OrderKey::InsertTime));
    const QString updateStamp = date + withoutColons(r.value(OrderKey::UpdateTime));
    const QString cancelStamp = date + withoutColons(r.value(OrderKey::CancelTime));
    const bool newer =
        config->isSimulation() || queryTime < insertStamp || queryTime < updateStamp || queryTime < cancelStamp;

    // A callback read before an order query's answer was applied may be older
    // than that answer: the book keeps the grids from stepping back.
    // The order history and its book also keep the conditions that make the order type.
    Record typed = r;
    typed.insert(OrderKey::TimeCondition, d.fields.value(12));
    typed.insert(OrderKey::VolumeCondition, d.fields.value(14));
    const bool shown = newer && (!m_targets.acceptOrderCallback || m_targets.acceptOrderCallback(typed));
    if (newer && !shown)
        qDebug() << "order callback older than the order query's answer, grids keep it:" << orderSysId << status;
    if (shown && reachesWorkingOrders(status) && m_targets.updateOrder)
        m_targets.updateOrder(r);
    if (shown && (status != QLatin1String("a") || r.value(OrderKey::Offset) == QLatin1String("1")) &&
        m_targets.addOrderRecord)
        m_targets.addOrderRecord(typed);
    if (status == QLatin1String("3"))
        markAccountRequery(Clock::currentMSecsSinceEpoch());

    showStatus(CallbackTexts::orderMessage(r), false);
    playSound(kOkSound);
    config->countOrderCallback(orderSysId, status);
}

void CallbackDispatcher::handleOrderError(const CallbackDatagram& d, const QString& queryTime)
{
    if (queryTime.isEmpty())
        return;
    journalCallback(d.type == CallbackMessageType::OrderInsertError ? "orderInsertError" : "orderActionError",
                    Record{{OrderKey::InstrumentID, d.error.contract},
                           {OrderKey::Direction, d.error.direction},
                           {OrderKey::Offset, d.error.offset},
                           {QStringLiteral("Price"), d.error.price},
                           {QStringLiteral("Volume"), d.error.volume},
                           {OrderKey::OrderSysID, d.error.orderSysId},
                           {QStringLiteral("ErrorText"), d.error.errorText}});
    const QString message = d.type == CallbackMessageType::OrderInsertError
                                ? CallbackTexts::insertErrorMessage(d.error)
                                : CallbackTexts::actionErrorMessage(d.error);
    showStatus(message, true);
    playSound(kStopsSound);
}

void CallbackDispatcher::showStatus(const QString& message, bool isError)
{
    if (m_targets.showStatusMessage)
        m_targets.showStatusMessage(message, isError);
}

void CallbackDispatcher::playSound(const QString& resource)
{
    if (m_targets.playSound)
        m_targets.playSound(resource);
}

void CallbackDispatcher::markAccountRequery(qint64 now)
{
    m_accountRequeryMarkMs = now;
    m_accountRequeryDue = true;
}

void CallbackDispatcher::markPositionRequery(qint64 now)
{
    m_positionRequeryMarkMs = now;
    m_positionRequeryDue = true;
}

void CallbackDispatcher::onRequestQueryAccountPositionDetail()
{
    if (InstrumentConfig::instance()->lastOrderQueryTime().isEmpty())
        return;
    // Not a time window: a tick may come late (ticks were seen 975-1074 ms
    // apart), and a mark must neither slip between two ticks nor count twice.
    if (m_accountRequeryDue) {
        m_accountRequeryDue = false;
        schedule(kAccountQueryDelayMs, m_targets.queryAccount);
    }
    if (m_positionRequeryDue) {
        m_positionRequeryDue = false;
        schedule(kPositionQueryDelayMs, m_targets.queryPositionDetail);
    }
}

void CallbackDispatcher::schedule(int delayMs, const std::function<void()>& work)
{
    if (!work)
        return;
    if (!m_targets.tradeContext) {
        // Without the worker as context the query would run on this thread.
        qDebug() << "no trade worker to run the follow-up query on";
        return;
    }
    if (m_scheduler) {
        m_scheduler(delayMs, m_targets.tradeContext, work);
        return;
    }
    QTimer::singleShot(delayMs, m_targets.tradeContext, work);
}
