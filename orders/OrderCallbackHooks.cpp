/*
 * Fills the dispatcher's targets with small lambdas that forward each record or run boundary to a
 * grid; acceptOrderCallback alone hands an answer back, taken from the history's order book.
 */
#include "orders/OrderCallbackHooks.h"

#include "orders/fillGrid.h"
#include "orders/orderGrid.h"
#include "orders/pendingOrderGrid.h"

void hookOrderViews(CallbackDispatcher::Targets& targets, orderGrid& history, pendingOrderGrid& working)
{
    // The lambdas copy these pointers and not the grids, so a stored hook still reaches the
    // caller's grid after this function has returned.
    orderGrid* h = &history;
    pendingOrderGrid* w = &working;
    targets.updateOrder = [w](const CallbackDispatcher::Record& r) { w->updateOrder(r); };
    targets.addOrderRecord = [h](const CallbackDispatcher::Record& r) { h->addOrderRecord(r); };
    targets.acceptOrderCallback = [h](const CallbackDispatcher::Record& r) { return h->orderBook().applyCallback(r); };
    // The history puts each row where its sort puts it; the working orders sort once per run.
    targets.beginOrderRun = [w] { w->beginCallbackRun(); };
    targets.endOrderRun = [w] { w->endCallbackRun(); };
}

void hookFills(CallbackDispatcher::Targets& targets, fillGrid& fills)
{
    fillGrid* f = &fills;
    targets.updateFillRecord = [f](const CallbackDispatcher::Record& r) { f->updateFillRecord(r); };
    targets.beginFillRun = [f] { f->beginCallbackRun(); };
    targets.endFillRun = [f] { f->endCallbackRun(); };
}
