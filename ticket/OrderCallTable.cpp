/*
 * Ties an OrderCall value to the OrderEntry member function that carries it out. A lookup finds
 * the row, and sendOrderCall invokes whichever of its two function pointers is set, since the
 * limit functions take a price and the market functions do not. The table is immutable and shared
 * by reference.
 */
#include "ticket/OrderCallTable.h"

using TicketRules::OrderCall;

const std::array<OrderCallRow, 6>& orderCallTable()
{
    // Built on the first call and kept until the program ends, so references to its rows stay
    // valid.
    static const std::array<OrderCallRow, 6> table = {{
        {OrderCall::Limit, "sendOrderLimit", &OrderEntry::sendOrderLimit, nullptr},
        {OrderCall::LimitFAK, "sendOrderLimitFAK", &OrderEntry::sendOrderLimitFAK, nullptr},
        {OrderCall::LimitFOK, "sendOrderLimitFOK", &OrderEntry::sendOrderLimitFOK, nullptr},
        {OrderCall::Market, "sendOrderMarket", nullptr, &OrderEntry::sendOrderMarket},
        {OrderCall::MarketFAK, "sendOrderMarketFAK", nullptr, &OrderEntry::sendOrderMarketFAK},
        {OrderCall::MarketFOK, "sendOrderMarketFOK", nullptr, &OrderEntry::sendOrderMarketFOK},
    }};
    return table;
}

const OrderCallRow& orderCallRow(OrderCall call)
{
    for (const OrderCallRow& row : orderCallTable()) {
        if (row.call == call)
            return row;
    }
    return orderCallTable().front(); // every enumerator has a row
}

int sendOrderCall(OrderEntry& worker, OrderCall call, const OrderRequest& order)
{
    const OrderCallRow& row = orderCallRow(call);
    if (row.limit)
        return (worker.*row.limit)(order.contract, order.buySell, order.openClose, order.price, order.volume,
                                   order.orderRef, order.hedge);
    // A row without a limit pointer has a market one, so this call needs no null test.
    return (worker.*row.market)(order.contract, order.buySell, order.openClose, order.volume, order.orderRef,
                                order.hedge);
}
