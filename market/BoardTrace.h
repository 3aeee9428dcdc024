#pragma once

#include "catalogue/MarketQuote.h"

class QTableWidget;

// Benchmark-only record of the quote board's timing: when each batch changed
// its rows (with the tick's own time stamp), how long the board took over the
// batch and how long the whole hand-over held the interface thread, and when
// and how long the board painted. Built only with -DKORVEL_TICK_TRACE=ON; the
// panel as shipped has empty functions here and writes nothing. The lines go
// to the file named by the environment variable KORVEL_TICK_TRACE_FILE.
namespace BoardTrace {
#ifdef KORVEL_TICK_TRACE
// At the head of the board's slot for a batch (or a pass of one). The
// hand-over's span runs from here to the end of the events waiting now (the
// same batch's calls to the other receivers), or to the next batch's head.
void batchBegins();
// At its end: the rows took the batch.
void rowsChanged(const MarketQuoteBatch& quotes);
// Around one paint of the board's viewport.
void paintBegins(const QTableWidget* table);
void paintEnds();
void note(const char* event);
#else
inline void batchBegins() {}
inline void rowsChanged(const MarketQuoteBatch&) {}
inline void paintBegins(const QTableWidget*) {}
inline void paintEnds() {}
inline void note(const char*) {}
#endif
} // namespace BoardTrace
