#pragma once

#include "catalogue/PositionSummary.h"
#include "orders/WorkingOrder.h"
#include "ticket/PositionLots.h"
#include "ticket/TicketOrder.h"

#include <QVector>

// 自动: the offsets an order goes out with when the panel picks them. An order
// against an opposite position closes what the position still has free, by the
// exchange's rules, and opens the rest: where the exchange tells today's lots
// apart, close-today for today's lots, then a plain close for the older ones,
// each its own order; elsewhere one plain close. With nothing to close it opens.
class OffsetPlan {
public:
    struct Leg {
        char openClose = '0';
        int volume = 0;
        bool operator==(const Leg& other) const { return openClose == other.openClose && volume == other.volume; }
    };

    // The legs of `volume` lots against the free lots of the position the order would close.
    static QVector<Leg> legs(const QString& exchange, const PositionLots& closable, int volume);
    // The orders for the ticket's order (its offset is ignored), in the order they are to be sent.
    static QVector<TicketOrder> plan(const TicketOrder& order, const PositionSummaryMap& snapshot,
                                     const WorkingOrders& working);
    // The orders of the legs, each a copy of the order with its offset and lots.
    static QVector<TicketOrder> ordersOf(const TicketOrder& order, const QVector<Leg>& legs);
};
