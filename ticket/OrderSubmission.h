#pragma once

#include "ticket/TicketOrder.h"
#include "trading/OrderRefusal.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <optional>

class InstrumentConfig;
class OrderEntry;
class QWidget;

// What became of one order handed to the submission.
struct SubmissionOutcome {
    // The check that stopped the order before anything was sent.
    std::optional<OrderRefusal::Check> refusedBy;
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
// arrives here as a TicketOrder, is checked, goes to the trade worker through
// the order-call table and its result is told (sound, line, box). The calls
// are synchronous: user-interface thread only.
class OrderSubmission : public QObject {
    Q_OBJECT
public:
    // boxParent: the widget the warning boxes belong to (may be null).
    OrderSubmission(InstrumentConfig* config, QWidget* boxParent, QObject* parent = nullptr);

    void setTradeWorker(OrderEntry* worker);
    // Null once the worker object has gone away.
    OrderEntry* tradeWorker() const;

    SubmissionOutcome submit(const TicketOrder& order);
    // Each order in turn through submit; the first one not accepted ends the plan.
    PlanOutcome submitAll(const QVector<TicketOrder>& orders);

    // Sound, line and box of the worker's result for an order of the contract.
    void tellResult(int result, const QString& contract, double price, int volume);

signals:
    // One line for every order refused by the checks or by the ticket's own
    // codes (-100..-102, -107), for the status bar and the log grid.
    void orderRefused(const QString& text);

private:
    SubmissionOutcome refuse(OrderRefusal::Check check, const QString& contract, double value);

    InstrumentConfig* m_config = nullptr;
    QWidget* m_boxParent = nullptr;
    OrderEntry* m_tradeWorker = nullptr;
    QPointer<QObject> m_tradeWorkerObject; // tells a worker that has gone away
    bool m_lastOrderMarket = false;        // the last order sent went out as a market order
};
