/*
 * Wires three signals of the order history to slots of the working orders; Qt drops each
 * connection by itself when either grid is destroyed.
 */
#include "orders/OrderViewChain.h"

#include "orders/orderGrid.h"
#include "orders/pendingOrderGrid.h"

void connectOrderViews(orderGrid& history, pendingOrderGrid& working)
{
    QObject::connect(&history, &orderGrid::workingOrdersListing, &working, &pendingOrderGrid::beginOrderQueryAnswer);
    QObject::connect(&history, &orderGrid::addPendingOrder, &working, &pendingOrderGrid::updatePendingOrderFromOrder);
    QObject::connect(&history, &orderGrid::workingOrdersListed, &working, &pendingOrderGrid::retainOrders);
}
