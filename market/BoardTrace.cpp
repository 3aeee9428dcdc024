#include "market/BoardTrace.h"

#include "market/QuoteColumns.h"

#ifdef KORVEL_TICK_TRACE

#include <QDateTime>
#include <QEvent>
#include <QObject>
#include <QTableWidget>

#include <cstdio>
#include <mutex>

namespace {
struct TraceFile {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool painted = false;

    TraceFile()
    {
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

// Paints of the board: the first once a row shows a last price, then every one.
class PaintWatch : public QObject {
public:
    PaintWatch(QTableWidget* table) : QObject(table), m_table(table) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_table->rowCount() > 0) {
            if (trace().painted) {
                BoardTrace::note("paint");
            } else {
                const QTableWidgetItem* last = m_table->item(0, QuoteColumns::lastPriceColumn);
                if (last && !last->text().isEmpty()) {
                    trace().painted = true;
                    BoardTrace::note("first-paint");
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTableWidget* m_table;
};
} // namespace

void BoardTrace::watch(QTableWidget* table)
{
    table->viewport()->installEventFilter(new PaintWatch(table));
}

void BoardTrace::rowsChanged(const MarketQuoteBatch& quotes)
{
    TraceFile& t = trace();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!t.file)
        return;
    // One line per batch: the time the rows changed, then each tick's own stamp.
    std::fprintf(t.file, "rows %lld", static_cast<long long>(nowMs()));
    for (const MarketQuotePtr& quote : quotes)
        std::fprintf(t.file, " %s", quote->tradeTime.toLatin1().constData());
    std::fputc('\n', t.file);
    std::fflush(t.file);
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
