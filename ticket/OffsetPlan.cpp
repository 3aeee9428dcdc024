/*
 * Splits one order into close and open legs and makes an order of each. plan takes the held lots,
 * narrows them to the closable ones and hands these to legs, whose result ordersOf turns into
 * orders in the same sequence.
 */
#include "ticket/OffsetPlan.h"

#include "base/ExchangeRules.h"

#include <QtGlobal>

QVector<OffsetPlan::Leg> OffsetPlan::legs(const QString& exchange, const PositionLots& closable, int volume)
{
    QVector<Leg> result;
    if (volume <= 0)
        return result;
    int left = volume;
    auto take = [&left, &result](char openClose, int lots) {
        // A negative count takes nothing, and left never falls below 0, so the legs add up to
        // volume.
        const int lotsTaken = qMin(left, qMax(0, lots));
        if (lotsTaken <= 0)
            return;
        result.append({openClose, lotsTaken});
        left -= lotsTaken;
    };
    // With 10 lots against 3 of today and 4 older, the legs are 3 close-today, 4 close and 3 open.
    if (ExchangeRules::of(exchange).tellsTodayApart) {
        take('3', closable.today);
        take('1', closable.older);
    } else {
        take('1', closable.total());
    }
    take('0', left);
    return result;
}

QVector<TicketOrder> OffsetPlan::ordersOf(const TicketOrder& order, const QVector<Leg>& legs)
{
    QVector<TicketOrder> orders;
    orders.reserve(legs.size());
    for (const Leg& leg : legs) {
        TicketOrder one = order;
        one.openClose = leg.openClose;
        one.volume = leg.volume;
        orders.append(one);
    }
    return orders;
}

QVector<TicketOrder> OffsetPlan::plan(const TicketOrder& order, const PositionSummaryMap& snapshot,
                                      const WorkingOrders& working)
{
    // A buy closes the short side, a sell the long one.
    const bool closesLong = order.buySell == '1';
    const PositionLots held = PositionLots::held(snapshot, order.contract, closesLong);
    const PositionLots free = PositionLots::closable(order.exchange, held, working, order.contract, closesLong);
    return ordersOf(order, legs(order.exchange, free, order.volume));
}
