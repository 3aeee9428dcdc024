#pragma once

#include "catalogue/PositionSummary.h"
#include "catalogue/RateRecords.h"
#include "ticket/AbnormalTradingCounts.h"
#include "ticket/GuardOptions.h"
#include "ticket/TicketOrder.h"
#include "ticket/TicketRules.h"

#include <QJsonObject>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

// One order of the trader's still working at the exchange, as the gate needs it.
struct GateWorkingOrder {
    QString orderSysId;
    QString contract;
    char buySell = '0';
    char openClose = '0';
    double price = 0.0;
    int pending = 0; // lots still working
};

// What the panel knew when it decided on an order: filled by the caller from
// the catalogue, the grids and the account; the checks read nothing else.
struct GateState {
    PositionSummaryMap positions; // the summary snapshot, "rb2510_买"
    // A position answer has arrived: before it an empty snapshot says nothing.
    bool positionsKnown = true;
    QVector<GateWorkingOrder> workingOrders;
    // The order's contract: its latest tick, tick size, margin rate, product.
    bool tickKnown = false;
    double lastPrice = 0.0;
    double upperLimit = 0.0;
    double lowerLimit = 0.0;
    double tickSize = 0.0;
    QString product;
    std::optional<MarginRate> marginRate;
    int multiplier = 0;
    std::optional<double> available; // the account's available money, once known
    // The session's totals and the thresholds of korvelApp.ini.
    int orderCount = 0;
    int orderCountLimit = 0;
    int cancelCount = 0;
    int cancelCountLimit = 0;
    // The contract's counts against the exchange's lines.
    AbnormalTradingCounts::Counts counts;
    GuardOptions options;
};

// A cancel the trader asked for.
struct GateCancel {
    QString contract;
    QString exchange;
    QString orderSysId;
    int volume = 0; // the order's lots, for the large-cancel line
};

enum class GateVerdict { Pass, Warn, Refuse };

struct GateFinding {
    GateVerdict verdict = GateVerdict::Pass;
    QString check; // the row's name, for the journal
    QString title; // the box's title
    QString text;  // the reason with its limit
};

struct GateDecision {
    GateVerdict verdict = GateVerdict::Pass;
    GateFinding refusal;           // the first refusal
    QVector<GateFinding> warnings; // every warning, in the list's order
    // In a plan: the order the refusal is of; the orders before it go.
    int refusedIndex = -1;
    // All warnings as one box text, one per line.
    QString warningText() const;
};

// The one ordered list of checks that every order passes before it reaches the
// trading library, and the checks of a cancel. Each check is a plain function
// of the order and the state; the first refusal decides, warnings are gathered.
namespace OrderGate {

using OrderCheck = GateFinding (*)(const TicketOrder& order, const GateState& state);
struct OrderCheckRow {
    const char* name;
    OrderCheck check;
};
const QVector<OrderCheckRow>& orderChecks();

GateDecision decide(const TicketOrder& order, const GateState& state);
// Several orders of one plan: one decision. The orders before the first
// refused one go (their warnings, each said once, in one box); the refused
// one and those after it do not.
GateDecision decidePlan(const QVector<TicketOrder>& orders,
                        const std::function<GateState(const TicketOrder&)>& stateOf);

// A cancel: the session's threshold and the exchange's cancel lines.
GateDecision decideCancel(const GateCancel& cancel, const GateState& state);
// 全撤 of several orders asks with the count; empty when it need not ask.
QString cancelAllQuestion(int orders, const GuardOptions& options);

// The status line of a decision: "下单失败（rb2705 价格 3300 超出涨停 3291）".
QString refusalLine(const TicketOrder& order, const GateDecision& decision);
// "撤单 412/500" for the ticket, and whether it is to be shown in red.
// Empty where the exchange draws no cancel line.
QString cancelCountText(const QString& exchange, const QString& product, const AbnormalTradingCounts::Counts& counts);
bool cancelCountAlarming(const QString& exchange, const QString& product, const AbnormalTradingCounts::Counts& counts,
                         const GuardOptions& options);

// The summary line's parts of an order (TicketRules::orderSummaryLine).
TicketRules::OrderSummary orderSummaryOf(const TicketOrder& order);

QString verdictName(GateVerdict verdict);
// The journal's line of a decision: the order, the verdict, the findings and
// the figures and limits it was decided on.
QJsonObject journalEntry(const TicketOrder& order, const GateState& state, const GateDecision& decision);
QJsonObject journalEntry(const GateCancel& cancel, const GateState& state, const GateDecision& decision);

} // namespace OrderGate
