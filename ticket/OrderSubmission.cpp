#include "ticket/OrderSubmission.h"

#include "base/logging.h"
#include "catalogue/InstrumentConfig.h"
#include "ticket/OrderCallTable.h"
#include "ticket/TicketRules.h"
#include "trading/OrderEntry.h"
#include "widgets/MessageBoxSeam.h"
#include "widgets/SoundSeam.h"

#include <QDebug>

using namespace TicketRules;
using OrderRefusal::Check;

OrderSubmission::OrderSubmission(InstrumentConfig* config, QWidget* boxParent, QObject* parent)
    : QObject(parent), m_config(config), m_boxParent(boxParent)
{
}

void OrderSubmission::setTradeWorker(OrderEntry* worker)
{
    m_tradeWorker = worker;
    m_tradeWorkerObject = worker ? worker->orderEntryObject() : nullptr;
}

OrderEntry* OrderSubmission::tradeWorker() const
{
    // The worker object is deleted when its thread finishes; never call into a dead one.
    return m_tradeWorkerObject ? m_tradeWorker : nullptr;
}

SubmissionOutcome OrderSubmission::refuse(Check check, const QString& contract, double value)
{
    const QString box = OrderRefusal::checkBoxText(check, contract, value);
    emit orderRefused(OrderRefusal::checkStatusText(check, contract, value));
    if (!box.isEmpty())
        MessageBoxSeam::warning(m_boxParent, QStringLiteral("报单失败"), box);
    SubmissionOutcome outcome;
    outcome.refusedBy = check;
    return outcome;
}

SubmissionOutcome OrderSubmission::submit(const TicketOrder& order)
{
    const QString contract = order.contract.trimmed();

    // The checks, in this order, all before anything is sent; the first that
    // fails stops the order. A new check belongs in this block.
    if (!tradeWorker()) {
        qDebug() << "错误: 交易工作对象未设置";
        logErrorMessage(QStringLiteral("not m_tradeWorker"));
        return refuse(Check::NoTradeWorker, contract, 0);
    }
    if (contract.isEmpty()) {
        qDebug() << "错误: 合约代码为空";
        logErrorMessage(QStringLiteral("symbol.isEmpty()") + contract);
        return refuse(Check::EmptyContract, contract, 0);
    }
    if (order.volume <= 0) {
        qDebug() << "错误: 手数无效";
        logErrorMessage(QStringLiteral("错误: 手数无效") + QString::number(order.volume));
        return refuse(Check::BadVolume, contract, order.volume);
    }
    const int limit = m_config->orderCountLimit();
    if (m_config->orderCount() >= limit) {
        // Only a warning: the order goes on once the box is closed.
        MessageBoxSeam::warning(m_boxParent, QStringLiteral("报单笔数超过阈值"),
                                QStringLiteral("报单笔数已超过阈值") + QString::number(limit));
    }
    OrderEntry* worker = tradeWorker(); // the box ran an event loop
    if (!worker) {
        qDebug() << "错误: 交易工作对象未设置";
        logErrorMessage(QStringLiteral("not m_tradeWorker"));
        return refuse(Check::NoTradeWorker, contract, 0);
    }
    OrderSummary summaryOrder;
    summaryOrder.contract = contract;
    summaryOrder.buySell = order.buySell;
    summaryOrder.openClose = order.openClose;
    summaryOrder.price = order.price;
    summaryOrder.volume = order.volume;
    summaryOrder.hedge = order.hedge;
    summaryOrder.orderType = orderTypeOf(order.orderType);
    summaryOrder.priceWord =
        order.priceTypeId >= 0 && order.priceTypeId <= 3 ? priceTypeWord(order.priceTypeId) : QString();
    const QString summary = orderSummaryLine(summaryOrder);
    qDebug().noquote() << summary;
    // The catalogue's exchange decides, not the record's: it alone says where a market order cannot go.
    const OrderCall call = chooseOrderCall(order.market, m_config->exchangeOf(contract), summaryOrder.orderType);
    if (isLimitCall(call) && order.price <= 0.0) {
        qDebug() << "错误: 价格无效";
        logErrorMessage(summary + QStringLiteral(" 限价单价格无效：") + generalNumber(order.price));
        return refuse(Check::BadPrice, contract, order.price);
    }

    // Sending.
    OrderRequest request;
    request.contract = contract;
    request.buySell = order.buySell;
    request.openClose = order.openClose;
    request.volume = order.volume;
    request.hedge = order.hedge; // the order reference stays empty: the library numbers the orders itself
    if (isLimitCall(call))
        request.price = order.price;
    else
        qDebug().noquote() << QStringLiteral("【市价单模式】");
    qDebug().noquote() << QStringLiteral("使用 ") + orderCallName(call);
    m_lastOrderMarket = !isLimitCall(call);
    SubmissionOutcome outcome;
    outcome.sent = true;
    outcome.result = sendOrderCall(*worker, call, request);
    tellResult(outcome.result, contract, order.price, order.volume);
    return outcome;
}

PlanOutcome OrderSubmission::submitAll(const QVector<TicketOrder>& orders)
{
    PlanOutcome plan;
    for (int index = 0; index < orders.size(); ++index) {
        const SubmissionOutcome outcome = submit(orders.at(index));
        if (!outcome.accepted()) {
            plan.stoppedAt = index;
            plan.stopped = outcome;
            emit orderRefused(planStoppedText(index + 1, orders.size()));
            break;
        }
        ++plan.accepted;
    }
    return plan;
}

void OrderSubmission::tellResult(int result, const QString& contract, double price, int volume)
{
    if (result == 0) {
        qDebug() << "下单成功:" << contract;
        SoundSeam::play(QStringLiteral(":/korvelApp/ok.wav"));
        return;
    }
    qDebug() << "下单失败:" << contract << result;
    SoundSeam::play(QStringLiteral(":/korvelApp/stops.wav"));
    // Only these are the ticket's to tell; the window tells the library's other codes.
    if (!OrderRefusal::ticketExplains(result))
        return;
    OrderRefusal::TicketOrder order;
    order.contract = contract;
    order.price = price;
    order.volume = volume;
    order.tick = m_config->contractTick(contract).value_or(0.01);
    order.maxVolume = m_config->maxOrderVolume(contract, m_lastOrderMarket);
    const MarketRecord quote = m_config->latestTick(contract);
    order.lowerLimit = quote.value(QStringLiteral("lowerLimit"));
    order.upperLimit = quote.value(QStringLiteral("upperLimit"));
    emit orderRefused(OrderRefusal::ticketStatusText(result, order));
    if (OrderRefusal::ticketShowsBox(result))
        MessageBoxSeam::warning(m_boxParent, QStringLiteral("报单失败"), OrderRefusal::ticketBoxText(result, order));
}
