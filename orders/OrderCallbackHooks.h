#pragma once

#include "app/callbacks/CallbackDispatcher.h"

class fillGrid;
class orderGrid;
class pendingOrderGrid;

// Where the callback dispatch hands order callbacks and fills: the hooks of
// the dispatcher's targets that the window and the tests set alike. Each sets
// only its own hooks; the grids must outlive the dispatcher.

// Order callbacks: the working orders, the order history, the day's order
// book that tells a callback behind an order query's answer, and the runs in
// which both grids sort once.
void hookOrderViews(CallbackDispatcher::Targets& targets, orderGrid& history, pendingOrderGrid& working);
// Fills.
void hookFills(CallbackDispatcher::Targets& targets, fillGrid& fills);
