#pragma once

#include "catalogue/PositionSummary.h"
#include "orders/WorkingOrder.h"

#include <QString>

// The lots of one side of a contract's position that a close may still take:
// the published summary less what working closes of that side already hold,
// after the exchange's rules (ExchangeRules::tellsTodayApart).
struct PositionLots {
    int today = 0;
    int older = 0;
    int total() const { return today + older; }

    // The side as the summary publishes it ("rb2510_买" for the long side); none when it is not there.
    static PositionLots held(const PositionSummaryMap& snapshot, const QString& contract, bool longSide);
    // What closes of the side may still take. Where the exchange tells today's
    // lots apart a close-today holds today's lots and any other close the older
    // ones, never borrowing from the other bucket; elsewhere any close holds
    // any lots, the older first, as the exchange takes them.
    static PositionLots closable(const QString& exchange, const PositionLots& held, const WorkingOrders& working,
                                 const QString& contract, bool longSide);
};
