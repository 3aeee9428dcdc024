/*
 * Works out how many lots a close may still take. held reads one side from the position summary,
 * and closable takes off the pending closes of that side, by bucket or older lots first, as the
 * exchange's rules say.
 */
#include "ticket/PositionLots.h"

#include "base/ExchangeRules.h"
#include "base/TradeWords.h"
#include "positions/PositionMath.h"

#include <QtGlobal>

PositionLots PositionLots::held(const PositionSummaryMap& snapshot, const QString& contract, bool longSide)
{
    const auto it =
        snapshot.constFind(contract + QLatin1Char('_') + (longSide ? TradeWords::buy() : TradeWords::sell()));
    if (it == snapshot.constEnd())
        return {};
    return {qMax(0, lotsForTicket(it->todayVolume)), qMax(0, lotsForTicket(it->oldVolume))};
}

PositionLots PositionLots::closable(const QString& exchange, const PositionLots& held, const WorkingOrders& working,
                                    const QString& contract, bool longSide)
{
    // A sell closes the long side, a buy the short one.
    const char closingSide = longSide ? '1' : '0';
    // Summed in 64 bits so that many pending orders cannot overflow an int.
    qint64 heldToday = 0;
    qint64 heldOlder = 0;
    for (const WorkingOrder& order : working) {
        if (order.contract != contract || order.buySell != closingSide || order.openClose == '0' || order.pending <= 0)
            continue;
        if (order.openClose == '3')
            heldToday += order.pending;
        else
            heldOlder += order.pending;
    }
    PositionLots free;
    if (ExchangeRules::of(exchange).tellsTodayApart) {
        free.today = static_cast<int>(qMax<qint64>(0, held.today - heldToday));
        free.older = static_cast<int>(qMax<qint64>(0, held.older - heldOlder));
        return free;
    }
    // Example: 3 older and 5 today with 4 pending. The older lots cover 3 of the 4 and the last
    // one comes off today's, leaving 0 older and 4 today.
    qint64 taken = heldToday + heldOlder;
    const qint64 fromOlder = qMin<qint64>(taken, held.older);
    free.older = static_cast<int>(held.older - fromOlder);
    taken -= fromOlder;
    free.today = static_cast<int>(qMax<qint64>(0, held.today - taken));
    return free;
}
