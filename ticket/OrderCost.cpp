/*
 * Works out the margin and fee of one order from per-lot rates and formats them for the ticket.
 * of() takes one of three branches: an open, a close where the exchange tells today's lots apart,
 * and a close elsewhere.
 */
#include "ticket/OrderCost.h"

#include "base/ExchangeRules.h"
#include "positions/AmountFormat.h"
#include "ticket/TicketRules.h"

#include <QtGlobal>

OrderCost OrderCost::of(const Order& order, const MarginRate& margin, const CommissionRate& commission)
{
    OrderCost cost;
    const int lots = qMax(order.volume, 0);
    const TicketRules::Fees perLot = TicketRules::feesOf(commission, order.price, order.multiplier);
    if (order.openClose == '0') {
        cost.margin = lots * TicketRules::marginPerLot(margin, order.price, order.multiplier, order.sell);
        cost.fee = lots * perLot.open;
    } else if (ExchangeRules::of(order.exchange).tellsTodayApart) {
        cost.fee = lots * (order.openClose == '3' ? perLot.closeToday : perLot.close);
    } else {
        // Older lots first; lots beyond today's are not known to be today's.
        const int older = qMin(lots, qMax(order.oldLots, 0));
        // With 5 lots, 3 older and 1 of today's, older is 3 and today is 1. The lot that neither
        // covers pays the close rate: 4 at close, 1 at close-today.
        const int today = qMin(lots - older, qMax(order.todayLots, 0));
        cost.fee = (lots - today) * perLot.close + today * perLot.closeToday;
    }
    return cost;
}

QString OrderCost::availableText(std::optional<double> available, const OrderCost& cost)
{
    if (!available)
        return QString();
    return QStringLiteral("可用 ") + amountText(*available, 2) + QStringLiteral(" → ") +
           amountText(cost.availableAfter(*available), 2);
}

QString OrderCost::marginText() const
{
    return QString::number(margin, 'f', 0);
}

QString OrderCost::feeText() const
{
    return QString::number(fee, 'f', 2);
}
