#include "market/BoardTrace.h"

#include "market/QuoteColumns.h"

#ifdef KORVEL_TICK_TRACE

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTableWidget>

#include <cstdio>
#include <mutex>

namespace {
struct TraceFile {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool painted = false;
    QElapsedTimer clock;
    // The batch and the paint under way (interface thread only).
    qint64 batchStartNs = -1;
    qint64 batchStartMs = 0;
    // The hand-over whose span is not written yet, by its number (0: none).
    quint64 handovers = 0;
    quint64 openHandover = 0;
    qint64 handoverStartNs = 0;
    qint64 handoverStartMs = 0;
    qint64 paintStartNs = -1;
    qint64 paintStartMs = 0;
    const char* paintName = "paint";

    TraceFile()
    {
        clock.start();
        const QByteArray path = qgetenv("KORVEL_TICK_TRACE_FILE");
        if (!path.isEmpty())
            file = std::fopen(path.constData(), "w");
    }
};

TraceFile& trace()
{
    static TraceFile t;
    return t;
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void writeSpan(TraceFile& t, const char* event, qint64 atMs, qint64 startNs)
{
    const qint64 us = (t.clock.nsecsElapsed() - startNs) / 1000;
    std::lock_guard<std::mutex> lock(t.mutex);
    std::fprintf(t.file, "%s %lld %lld\n", event, static_cast<long long>(atMs), static_cast<long long>(us));
    std::fflush(t.file);
}
} // namespace

void BoardTrace::batchBegins()
{
    TraceFile& t = trace();
    if (!t.file)
        return;
    t.batchStartNs = t.clock.nsecsElapsed();
    t.batchStartMs = nowMs();
    // A hand-over ends where the next batch begins, if that comes first.
    if (t.openHandover != 0)
        writeSpan(t, "handover", t.handoverStartMs, t.handoverStartNs);
    t.openHandover = ++t.handovers;
    t.handoverStartNs = t.batchStartNs;
    t.handoverStartMs = t.batchStartMs;
    // Posted now, this runs after the events already waiting, among them the
    // same batch's calls to the other receivers (ticket, positions): the
    // hand-over's whole hold on the interface thread.
    const quint64 handover = t.openHandover;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [handover] {
            TraceFile& file = trace();
            if (file.openHandover != handover)
                return;
            writeSpan(file, "handover", file.handoverStartMs, file.handoverStartNs);
            file.openHandover = 0;
        },
        Qt::QueuedConnection);
}

void BoardTrace::rowsChanged(const MarketQuoteBatch& quotes)
{
    TraceFile& t = trace();
    if (!t.file)
        return;
    if (t.batchStartNs >= 0)
        writeSpan(t, "board", t.batchStartMs, t.batchStartNs);
    t.batchStartNs = -1;
    std::lock_guard<std::mutex> lock(t.mutex);
    // One line per batch: the time the rows changed, then each tick's own stamp.
    std::fprintf(t.file, "rows %lld", static_cast<long long>(nowMs()));
    for (const MarketQuotePtr& quote : quotes)
        std::fprintf(t.file, " %s", quote->tradeTime.toLatin1().constData());
    std::fputc('\n', t.file);
    std::fflush(t.file);
}

void BoardTrace::paintBegins(const QTableWidget* table)
{
    TraceFile& t = trace();
    if (!t.file || table->rowCount() == 0)
        return;
    // The first paint once a row shows a last price, then every one.
    t.paintName = "paint";
    if (!t.painted) {
        const QTableWidgetItem* last = table->item(0, QuoteColumns::lastPriceColumn);
        if (!last || last->text().isEmpty())
            return;
        t.painted = true;
        t.paintName = "first-paint";
    }
    t.paintStartNs = t.clock.nsecsElapsed();
    t.paintStartMs = nowMs();
}

void BoardTrace::paintEnds()
{
    TraceFile& t = trace();
    if (!t.file || t.paintStartNs < 0)
        return;
    writeSpan(t, t.paintName, t.paintStartMs, t.paintStartNs);
    t.paintStartNs = -1;
}

void BoardTrace::note(const char* event)
{
    TraceFile& t = trace();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!t.file)
        return;
    std::fprintf(t.file, "%s %lld\n", event, static_cast<long long>(nowMs()));
    std::fflush(t.file);
}

#endif
