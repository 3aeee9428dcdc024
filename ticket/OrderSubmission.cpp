/*
 * Takes an order from the trader's action to the trade worker and tells what became of it. submit
 * and submitAll check for a live worker, let gateOrder fix contract and exchange, then have
 * OrderGate decide on the guard's state and journal the decision. settle shows a refusal or asks
 * about warnings, send makes the call, and tellResult explains the answer. approveCancel and
 * approveCancelAll only give permission for a cancel. A box can run an event loop, so send looks
 * the worker up again.
 */
#include "ticket/OrderSubmission.h"

#include "base/OrderJournal.h"
#include "base/logging.h"
#include "catalogue/InstrumentConfig.h"
#include "catalogue/QuoteRecordKeys.h"
#include "ticket/GuardContext.h"
#include "ticket/OrderCallTable.h"
#include "ticket/OrderGate.h"
#include "ticket/TicketRules.h"
#include "trading/OrderEntry.h"
#include "widgets/MessageBoxSeam.h"
#include "widgets/SoundSeam.h"

#include <QDebug>
#include <QJsonObject>

using namespace TicketRules;
using OrderRefusal::Check;

// m_guard copies m_ownGuard in the initialiser list, which works because m_ownGuard is declared
// first in the class. Swapping the two members would give m_guard an indeterminate pointer.
OrderSubmission::OrderSubmission(InstrumentConfig* config, QWidget* boxParent, QObject* parent)
    : QObject(parent), m_config(config), m_boxParent(boxParent), m_ownGuard(new GuardContext(config, this)),
      m_guard(m_ownGuard)
{
    m_ownGuard->setOptions(GuardOptions::ticketChecksOnly());
}

void OrderSubmission::setTradeWorker(OrderEntry* worker)
{
    // This plain pointer is not cleared when the worker dies. The QPointer on the worker's QObject
    // does go null then, and tradeWorker() tests it, so both must be set together.
    m_tradeWorker = worker;
    m_tradeWorkerObject = worker ? worker->orderEntryObject() : nullptr;
}

OrderEntry* OrderSubmission::tradeWorker() const
{
    // The worker object is deleted when its thread finishes; never call into a dead one.
    return m_tradeWorkerObject ? m_tradeWorker : nullptr;
}

// Tells the refusal on the status line first, then in a box if the check has a box text. The
// returned outcome has sent false, so accepted() is false; guardRefused is left for settle to set.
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

void OrderSubmission::setGuard(GuardContext* guard)
{
    // Null goes back to the private guard, so m_guard is never null and its users need no test. A
    // guard passed in is not owned here and has to outlive its use.
    m_guard = guard ? guard : m_ownGuard;
}

TicketOrder OrderSubmission::gateOrder(const TicketOrder& order) const
{
    TicketOrder checked = order;
    checked.contract = order.contract.trimmed();
    // The catalogue's exchange decides, not the record's: it alone says where a market order cannot go.
    checked.exchange = m_config->exchangeOf(checked.contract);
    return checked;
}

namespace {

QString originName(TicketOrder::Origin origin)
{
    switch (origin) {
    case TicketOrder::Origin::Ticket:
        return QStringLiteral("ticket");
    case TicketOrder::Origin::Keyboard:
        return QStringLiteral("keyboard");
    case TicketOrder::Origin::Ladder:
        return QStringLiteral("ladder");
    case TicketOrder::Origin::ClosePosition:
        return QStringLiteral("closePosition");
    case TicketOrder::Origin::Reverse:
        return QStringLiteral("reverse");
    case TicketOrder::Origin::CloseAll:
        return QStringLiteral("closeAll");
    }
    return QString();
}

void journalDecision(const TicketOrder& order, const GateState& state, const GateDecision& decision, int planIndex,
                     int planSize)
{
    QJsonObject entry = OrderGate::journalEntry(order, state, decision);
    entry.insert(QStringLiteral("origin"), originName(order.origin));
    if (planSize > 1) {
        entry.insert(QStringLiteral("planIndex"), planIndex);
        entry.insert(QStringLiteral("planSize"), planSize);
    }
    OrderJournal::instance()->write(entry);
}

} // namespace

// True means the caller may send: there was nothing to ask, or the warnings were confirmed. On
// false the outcome says why, guardRefused for a refusal and declined for a cancelled box.
bool OrderSubmission::settle(const GateDecision& decision, const TicketOrder& order, SubmissionOutcome* outcome)
{
    if (decision.verdict == GateVerdict::Refuse) {
        const QString& check = decision.refusal.check;
        // The ticket's own checks keep their lines, boxes and log texts.
        if (check == QLatin1String("contract")) {
            qDebug() << "错误: 合约代码为空";
            logErrorMessage(QStringLiteral("symbol.isEmpty()") + order.contract);
            *outcome = refuse(Check::EmptyContract, order.contract, 0);
        } else if (check == QLatin1String("volume")) {
            qDebug() << "错误: 手数无效";
            logErrorMessage(QStringLiteral("错误: 手数无效") + QString::number(order.volume));
            *outcome = refuse(Check::BadVolume, order.contract, order.volume);
        } else if (check == QLatin1String("price")) {
            qDebug() << "错误: 价格无效";
            logErrorMessage(orderSummaryLine(OrderGate::orderSummaryOf(order)) + QStringLiteral(" 限价单价格无效：") +
                            generalNumber(order.price));
            *outcome = refuse(Check::BadPrice, order.contract, order.price);
        } else {
            const QString line = OrderGate::refusalLine(order, decision);
            qDebug().noquote() << line;
            logErrorMessage(line);
            emit orderRefused(line);
            MessageBoxSeam::warning(m_boxParent, decision.refusal.title, decision.refusal.text);
        }
        // Set after the branches because refuse() returns a fresh outcome that replaces the whole
        // struct; set earlier, the flag would be lost for the contract, volume and price checks.
        // Other checks leave refusedBy empty, so this flag is their only mark in the outcome.
        outcome->guardRefused = true;
        return false;
    }
    if (decision.verdict != GateVerdict::Warn)
        return true;
    const QString title =
        decision.warnings.size() == 1 ? decision.warnings.first().title : QStringLiteral("下单风控提示");
    const QString text = decision.warningText();
    const bool confirmed = MessageBoxSeam::confirm(m_boxParent, title, text);
    OrderJournal::instance()->write(
        QJsonObject{{QStringLiteral("kind"), QStringLiteral("confirm")},
                    {QStringLiteral("contract"), order.contract},
                    {QStringLiteral("title"), title},
                    {QStringLiteral("text"), text},
                    {QStringLiteral("answer"), confirmed ? QStringLiteral("ok") : QStringLiteral("cancel")}});
    QString reasons = text;
    // The notice is one line, so a text of two lines, A and B, becomes "A；B".
    reasons.replace(QLatin1Char('\n'), QStringLiteral("；"));
    if (!confirmed) {
        emit guardNotice(QStringLiteral("下单已取消（%1）").arg(reasons));
        outcome->declined = true;
        return false;
    }
    emit guardNotice(QStringLiteral("风控提示已确认（%1）").arg(reasons));
    return true;
}

SubmissionOutcome OrderSubmission::submit(const TicketOrder& order)
{
    if (!tradeWorker()) {
        qDebug() << "错误: 交易工作对象未设置";
        logErrorMessage(QStringLiteral("not m_tradeWorker"));
        return refuse(Check::NoTradeWorker, order.contract.trimmed(), 0);
    }
    // The guard's ordered list of checks, all before anything is sent.
    const TicketOrder checked = gateOrder(order);
    const GateState state = m_guard->stateFor(checked.contract);
    const GateDecision decision = OrderGate::decide(checked, state);
    // Journalled before settle can open a box, so the decision is on record whatever the trader
    // answers.
    journalDecision(checked, state, decision, 0, 1);
    SubmissionOutcome outcome;
    if (!settle(decision, checked, &outcome))
        return outcome;
    // The gated copy goes out, not the caller's order, so that the call is chosen and filled from
    // the contract and exchange that were checked.
    return send(checked);
}

// Expects an order that has been through gateOrder and settle, as it asks the guard nothing. A
// worker lost since then ends in a NoTradeWorker refusal with sent still false.
SubmissionOutcome OrderSubmission::send(const TicketOrder& order)
{
    const QString& contract = order.contract;
    OrderEntry* worker = tradeWorker(); // a box may have run an event loop
    if (!worker) {
        qDebug() << "错误: 交易工作对象未设置";
        logErrorMessage(QStringLiteral("not m_tradeWorker"));
        return refuse(Check::NoTradeWorker, contract, 0);
    }
    const OrderSummary summaryOrder = OrderGate::orderSummaryOf(order);
    qDebug().noquote() << orderSummaryLine(summaryOrder);
    const OrderCall call = chooseOrderCall(order.market, order.exchange, summaryOrder.orderType);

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
    // Set before tellResult, which uses it to pick the volume limit for its texts. It follows the
    // call chosen, not order.market.
    m_lastOrderMarket = !isLimitCall(call);
    SubmissionOutcome outcome;
    outcome.sent = true;
    outcome.result = sendOrderCall(*worker, call, request);
    tellResult(outcome.result, contract, order.price, order.volume);
    return outcome;
}

// Decides on the whole plan, then sends in order; orders already sent are not taken back. Say the
// second of three orders is refused: once any warnings are confirmed the first is sent, and if it
// is accepted the second shows its refusal and the third is not tried. accepted is then 1 and
// stoppedAt 1.
PlanOutcome OrderSubmission::submitAll(const QVector<TicketOrder>& orders)
{
    PlanOutcome plan;
    // An empty plan returns accepted 0 and stoppedAt -1 with nothing told; the first() calls below
    // need at least one order.
    if (orders.isEmpty())
        return plan;
    if (!tradeWorker()) {
        qDebug() << "错误: 交易工作对象未设置";
        logErrorMessage(QStringLiteral("not m_tradeWorker"));
        plan.stoppedAt = 0;
        plan.stopped = refuse(Check::NoTradeWorker, orders.first().contract.trimmed(), 0);
        emit orderRefused(planStoppedText(1, orders.size()));
        return plan;
    }
    QVector<TicketOrder> checked;
    checked.reserve(orders.size());
    for (const TicketOrder& order : orders)
        checked.append(gateOrder(order));
    int planIndex = 0;
    // decidePlan gets its states through this lambda, which also journals the order's own
    // decision. planIndex rises with each call, so it names the right order only while states are
    // asked for once each and in plan order.
    const GateDecision decision = OrderGate::decidePlan(checked, [&](const TicketOrder& order) {
        const GateState state = m_guard->stateFor(order.contract);
        journalDecision(order, state, OrderGate::decide(order, state), planIndex++, checked.size());
        return state;
    });
    const int refusedAt = decision.verdict == GateVerdict::Refuse ? decision.refusedIndex : -1;
    // The warnings of the orders that may go, in one box, before anything is sent.
    GateDecision asked = decision;
    // A later refusal must not hold back the orders before it, so the verdict is lowered to Warn,
    // or to Pass when there are no warnings. With refusedAt 0 nothing will be sent, so no question
    // is asked and the loop shows the refusal at once.
    if (refusedAt >= 0)
        asked.verdict = asked.warnings.isEmpty() || refusedAt == 0 ? GateVerdict::Pass : GateVerdict::Warn;
    SubmissionOutcome declined;
    // The box speaks for the whole plan, but its journal entry names only the first order's
    // contract.
    if (!settle(asked, checked.first(), &declined)) {
        plan.stoppedAt = 0;
        plan.stopped = declined;
        emit orderRefused(planStoppedText(1, orders.size()));
        return plan;
    }
    for (int index = 0; index < checked.size(); ++index) {
        SubmissionOutcome outcome;
        if (index == refusedAt) {
            // Carries the refusal alone and is shown when its turn comes, after the earlier orders
            // have gone. settle then marks the outcome, which ends the loop below.
            GateDecision refusal;
            refusal.verdict = GateVerdict::Refuse;
            refusal.refusal = decision.refusal;
            settle(refusal, checked.at(index), &outcome);
        } else {
            outcome = send(checked.at(index));
        }
        // Catches a refusal, a worker that went away between two orders and a non-zero answer from
        // the worker alike.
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

// The decision is journalled whatever it is, and only Warn leads to a question; any other verdict
// returns true at once. Nothing is cancelled here, the return value is just the permission.
bool OrderSubmission::approveCancel(const QString& exchange, const QString& contract, const QString& orderSysId)
{
    GateCancel cancel;
    cancel.contract = contract;
    // Unlike in gateOrder, the caller's exchange is used when there is one; the catalogue fills in
    // only an empty one.
    cancel.exchange = exchange.isEmpty() ? m_config->exchangeOf(contract) : exchange;
    cancel.orderSysId = orderSysId;
    if (const auto working = m_guard->workingOrder(orderSysId))
        cancel.volume = working->pending;
    const GateState state = m_guard->stateFor(contract);
    const GateDecision decision = OrderGate::decideCancel(cancel, state);
    OrderJournal::instance()->write(OrderGate::journalEntry(cancel, state, decision));
    if (decision.verdict != GateVerdict::Warn)
        return true;
    const QString title =
        decision.warnings.size() == 1 ? decision.warnings.first().title : QStringLiteral("撤单风控提示");
    const QString text = decision.warningText();
    const bool confirmed = MessageBoxSeam::confirm(m_boxParent, title, text);
    OrderJournal::instance()->write(
        QJsonObject{{QStringLiteral("kind"), QStringLiteral("confirm")},
                    {QStringLiteral("contract"), contract},
                    {QStringLiteral("orderSysId"), orderSysId},
                    {QStringLiteral("title"), title},
                    {QStringLiteral("text"), text},
                    {QStringLiteral("answer"), confirmed ? QStringLiteral("ok") : QStringLiteral("cancel")}});
    QString reasons = text;
    reasons.replace(QLatin1Char('\n'), QStringLiteral("；"));
    emit guardNotice(confirmed ? QStringLiteral("撤单风控提示已确认（%1）").arg(reasons)
                               : QStringLiteral("撤单已取消（%1）").arg(reasons));
    return confirmed;
}

bool OrderSubmission::approveCancelAll(int orders)
{
    // The count and the guard's options decide the question. An empty one means that no
    // confirmation is wanted, and then nothing is journalled either.
    const QString question = OrderGate::cancelAllQuestion(orders, m_guard->options());
    if (question.isEmpty())
        return true;
    const bool confirmed = MessageBoxSeam::confirm(m_boxParent, QStringLiteral("全撤"), question);
    OrderJournal::instance()->write(
        QJsonObject{{QStringLiteral("kind"), QStringLiteral("confirm")},
                    {QStringLiteral("title"), QStringLiteral("全撤")},
                    {QStringLiteral("text"), question},
                    {QStringLiteral("answer"), confirmed ? QStringLiteral("ok") : QStringLiteral("cancel")}});
    if (!confirmed)
        emit guardNotice(QStringLiteral("全撤已取消（%1 笔未撤）").arg(orders));
    return confirmed;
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
    // These fields only feed the explanation texts, the order having been answered already. An
    // unknown tick falls back to 0.01.
    order.tick = m_config->contractTick(contract).value_or(0.01);
    // Read for the kind of order last sent, market or limit. A caller other than send therefore
    // gets the kind left by the previous order, or limit if there was none.
    order.maxVolume = m_config->maxOrderVolume(contract, m_lastOrderMarket);
    const MarketRecord quote = m_config->latestTick(contract);
    order.lowerLimit = quote.value(QuoteKey::LowerLimit);
    order.upperLimit = quote.value(QuoteKey::UpperLimit);
    emit orderRefused(OrderRefusal::ticketStatusText(result, order));
    if (OrderRefusal::ticketShowsBox(result))
        MessageBoxSeam::warning(m_boxParent, QStringLiteral("报单失败"), OrderRefusal::ticketBoxText(result, order));
}
