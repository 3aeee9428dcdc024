#pragma once

#include "app/callbacks/CallbackDispatcher.h"

class QTableWidget;
class QWidget;
class TradeWorker;

// Benchmark-only record of the panel's first usable screen: when the trade
// login came, the catalogue was published, the first account and
// position-detail answers were handled, and when the account strip and the
// two position grids first painted after them. Built only with
// -DKORVEL_TICK_TRACE=ON; the panel as shipped has empty functions here and
// writes nothing. The lines ("event milliseconds") go to the file named by the
// environment variable KORVEL_STARTUP_TRACE_FILE.
namespace StartupTrace {
#ifdef KORVEL_TICK_TRACE
// Before the worker's thread starts: its login and the catalogue it loads.
void watchTradeWorker(TradeWorker* worker);
// Notes the first account and position-detail answers the dispatch hands on.
void watchAnswers(CallbackDispatcher::Targets& targets);
// The first paint of the window, of the account strip after its answer and
// of either position grid after the whole answer.
void watchPaints(QWidget* window, QTableWidget* account, QTableWidget* summary, QTableWidget* details);
#else
inline void watchTradeWorker(TradeWorker*) {}
inline void watchAnswers(CallbackDispatcher::Targets&) {}
inline void watchPaints(QWidget*, QTableWidget*, QTableWidget*, QTableWidget*) {}
#endif
} // namespace StartupTrace
