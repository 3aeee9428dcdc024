#pragma once

#include <QString>

#include <cstddef>

// Benchmark-only record of how the callbacks reach the grids: each slice of
// dispatch (when it began and ended, how many records it dispatched and how
// many still wait) and the moment each fill was in the fills grid. Built only
// with -DKORVEL_TICK_TRACE=ON; the panel as shipped has empty functions here
// and writes nothing. The lines go to the file named by the environment
// variable KORVEL_CALLBACK_TRACE_FILE.
namespace CallbackTrace {
#ifdef KORVEL_TICK_TRACE
void slice(qint64 startMs, qint64 endMs, std::size_t records, std::size_t left);
void fillShown(const QString& tradeId);
qint64 nowMs();
#else
inline void slice(qint64, qint64, std::size_t, std::size_t) {}
inline void fillShown(const QString&) {}
inline qint64 nowMs()
{
    return 0;
}
#endif
} // namespace CallbackTrace
