#pragma once

#include "app/callbacks/CallbackDispatcher.h"

class accountCalculator;
class positionGridDetail;

// Where the callback dispatch hands position details and account figures:
// the hooks of the dispatcher's targets that the window and the tests set
// alike. Each sets only its own hooks; the panels must outlive the dispatcher.

// Position details, the end of an answer and the runs of details of one hand-over.
void hookPositionDetails(CallbackDispatcher::Targets& targets, positionGridDetail& detail);
// The account answer's figures and the close profits of the position details.
void hookAccountFigures(CallbackDispatcher::Targets& targets, accountCalculator& calculator);
