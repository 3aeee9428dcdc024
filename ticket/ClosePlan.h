#pragma once

#include "catalogue/PositionSummary.h"
#include "orders/WorkingOrder.h"
#include "ticket/PositionLots.h"
#include "ticket/TicketOrder.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// 平仓, 反手 and 清仓 as lists of orders: each closes only the lots the published
// positions still have free of working closes, at the opponent price (a sell
// at 买1, a buy at 卖1), split by the exchange's rules as 自动 splits a close.
class ClosePlan {
public:
    struct BestPrices {
        double bid = 0.0; // 买1
        double ask = 0.0; // 卖1
    };
    // What the plan needs of the world outside the positions.
    struct Market {
        std::function<QString(const QString& contract)> exchangeOf;
        std::function<BestPrices(const QString& contract)> bestPrices;
    };
    struct Result {
        QVector<TicketOrder> orders;
        // One line for each position that has lots and got no order, saying why.
        QStringList notes;
    };

    // Both sides of the contract's position.
    static Result closePosition(const QString& contract, const PositionSummaryMap& snapshot,
                                const WorkingOrders& working, const Market& market);
    // Closes one side and opens the lots it closed on the other side. The
    // opening orders come after all the closes, so the broker frees the
    // margin first.
    static Result reverse(const QString& contract, bool longSide, const PositionSummaryMap& snapshot,
                          const WorkingOrders& working, const Market& market);
    // Every position of the snapshot, contract by contract in its order.
    static Result closeAll(const PositionSummaryMap& snapshot, const WorkingOrders& working, const Market& market);

    // The contracts and sides of the snapshot that hold lots: {contract, longSide}.
    static QVector<QPair<QString, bool>> heldSides(const PositionSummaryMap& snapshot);
    // The one side of the contract that holds lots; -1 none, 0 short, 1 long, 2 both.
    static int heldSide(const PositionSummaryMap& snapshot, const QString& contract);

private:
    static void closeSide(Result& result, const QString& contract, bool longSide, const PositionSummaryMap& snapshot,
                          const WorkingOrders& working, const Market& market, TicketOrder::Origin origin,
                          int* closedLots, TicketOrder* template_);
};
