#pragma once

#include "ticket/TicketOrder.h"
#include "trading/OrderRefusal.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <optional>

class GuardContext;
class InstrumentConfig;
class OrderEntry;
class QWidget;
struct GateDecision;

// What became of one order handed to the submission.
struct SubmissionOutcome {
    // The check that stopped the order before anything was sent.
    std::optional<OrderRefusal::Check> refusedBy;
    // The guard refused it (refusedBy names the ticket's own checks among them),
    // or the trader declined its warnings.
    bool guardRefused = false;
    bool declined = false;
    bool sent = false; // the trade worker was called
    int result = 0;    // the worker's answer, once sent
    bool accepted() const { return sent && result == 0; }
};

// What became of a plan of several orders.
struct PlanOutcome {
    int accepted = 0;   // orders sent and accepted, from the first on
    int stoppedAt = -1; // the first order that was not, -1 when every one was
    SubmissionOutcome stopped;
};

// The panel's one way of sending an order: whatever the trader did, the order
// arrives here as a TicketOrder, passes the order guard (OrderGate: the first
// refusal is shown, all warnings in one box that the trader confirms), goes to
// the trade worker through the order-call table and its result is told
// (sound, line, box). Every decision goes to the status line and the journal.
// The calls are synchronous: user-interface thread only.
class OrderSubmission : public QObject {
    Q_OBJECT
public:
    // boxParent: the widget the warning boxes belong to (may be null).
    OrderSubmission(InstrumentConfig* config, QWidget* boxParent, QObject* parent = nullptr);

    void setTradeWorker(OrderEntry* worker);
    // The guard's state; the window shares one with the working-orders grid.
    // Until one is set the submission keeps its own (no working orders, no
    // money known, the default options), so no order ever skips the gate.
    void setGuard(GuardContext* guard);
    GuardContext* guard() const { return m_guard; }
    // Null once the worker object has gone away.
    OrderEntry* tradeWorker() const;

    SubmissionOutcome submit(const TicketOrder& order);
    // One decision of the guard for the whole plan (all warnings in one box),
    // then each order in turn; the first one not accepted ends the plan.
    PlanOutcome submitAll(const QVector<TicketOrder>& orders);

    // The guard's word on a cancel the trader asked for: the exchanges' cancel
    // lines and the session's threshold; true when it may go. Journalled.
    bool approveCancel(const QString& exchange, const QString& contract, const QString& orderSysId);
    // 全撤 of several orders asks with the count (an option); true when it may go.
    bool approveCancelAll(int orders);

    // Sound, line and box of the worker's result for an order of the contract.
    void tellResult(int result, const QString& contract, double price, int volume);

signals:
    // One line for every order refused by the checks or by the ticket's own
    // codes (-100..-102, -107), for the status bar and the log grid.
    void orderRefused(const QString& text);
    // The guard's other decisions for the status bar and the log grid: a
    // warning confirmed or declined.
    void guardNotice(const QString& text);

private:
    SubmissionOutcome refuse(OrderRefusal::Check check, const QString& contract, double value);
    // The order as the gate sees it: the catalogue's exchange.
    TicketOrder gateOrder(const TicketOrder& order) const;
    // Shows a refusal or asks about the warnings; true when the order(s) may go.
    bool settle(const GateDecision& decision, const TicketOrder& first, SubmissionOutcome* outcome);
    SubmissionOutcome send(const TicketOrder& order);

    InstrumentConfig* m_config = nullptr;
    QWidget* m_boxParent = nullptr;
    OrderEntry* m_tradeWorker = nullptr;
    GuardContext* m_ownGuard = nullptr;
    GuardContext* m_guard = nullptr;
    QPointer<QObject> m_tradeWorkerObject; // tells a worker that has gone away
    bool m_lastOrderMarket = false;        // the last order sent went out as a market order
};
