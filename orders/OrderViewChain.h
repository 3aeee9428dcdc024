#pragma once

class orderGrid;
class pendingOrderGrid;

// The order history's hand-over to the working orders, as the window and the
// tests connect it: the start of an answer, each still-working order an order query finds, and then
// the list of them, so the working orders drop the rest. Connected once each.
void connectOrderViews(orderGrid& history, pendingOrderGrid& working);
