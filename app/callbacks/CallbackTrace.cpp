/*
 * Appends one text line per dispatch slice or shown fill to a trace file, in builds that define
 * KORVEL_TICK_TRACE; both writers share the file opened by traceFile.
 */
#include "app/callbacks/CallbackTrace.h"

#ifdef KORVEL_TICK_TRACE

#include <QDateTime>

#include <cstdio>

namespace {
// Written on the user-interface thread only.
std::FILE* traceFile()
{
    // Runs once, on the first call: an unset variable or a failed open leaves null for good, and
    // both writers then do nothing.
    static std::FILE* file = [] {
        const QByteArray path = qgetenv("KORVEL_CALLBACK_TRACE_FILE");
        return path.isEmpty() ? nullptr : std::fopen(path.constData(), "w");
    }();
    return file;
}
} // namespace

namespace CallbackTrace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void slice(qint64 startMs, qint64 endMs, std::size_t records, std::size_t left)
{
    if (std::FILE* f = traceFile()) {
        std::fprintf(f, "slice %lld %lld %zu %zu\n", static_cast<long long>(startMs), static_cast<long long>(endMs),
                     records, left);
        // Nothing here closes the file, so each line is flushed to survive an abrupt process end.
        std::fflush(f);
    }
}

void fillShown(const QString& tradeId)
{
    if (std::FILE* f = traceFile()) {
        std::fprintf(f, "fill %lld %s\n", static_cast<long long>(nowMs()), tradeId.toUtf8().constData());
        std::fflush(f);
    }
}

} // namespace CallbackTrace

#endif
