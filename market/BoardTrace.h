#pragma once

#include "catalogue/MarketQuote.h"

class QTableWidget;

// Benchmark-only record of the quote board's timing: when each batch changed
// its rows (with the tick's own time stamp) and when the board first painted
// a quote. Built only with -DKORVEL_TICK_TRACE=ON; the panel as shipped has
// empty functions here and writes nothing. The lines go to the file named by
// the environment variable KORVEL_TICK_TRACE_FILE.
namespace BoardTrace {
#ifdef KORVEL_TICK_TRACE
void watch(QTableWidget* table);
void rowsChanged(const MarketQuoteBatch& quotes);
void note(const char* event);
#else
inline void watch(QTableWidget*) {}
inline void rowsChanged(const MarketQuoteBatch&) {}
inline void note(const char*) {}
#endif
} // namespace BoardTrace
