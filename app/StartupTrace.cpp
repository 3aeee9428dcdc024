#include "app/StartupTrace.h"

#ifdef KORVEL_TICK_TRACE

#include "catalogue/InstrumentConfig.h"
#include "trading/TradeWorker.h"

#include <QDateTime>
#include <QEvent>
#include <QTableWidget>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace {
// Written from the user-interface thread and the trade thread.
struct TraceFile {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::set<std::string> noted;

    TraceFile()
    {
        const QByteArray path = qgetenv("KORVEL_STARTUP_TRACE_FILE");
        if (!path.isEmpty())
            file = std::fopen(path.constData(), "w");
    }
};

TraceFile& trace()
{
    static TraceFile t;
    return t;
}

// Each event once: the first login, the first answer, the first paint after it.
void noteOnce(const char* event)
{
    TraceFile& t = trace();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!t.file || !t.noted.insert(event).second)
        return;
    std::fprintf(t.file, "%s %lld\n", event, static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    std::fflush(t.file);
}

bool noted(const char* event)
{
    TraceFile& t = trace();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.noted.count(event) > 0;
}

// The first paint of a widget once `after` has been noted (always, when `after` is null).
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, const char* after, const char* event) : QObject(widget), m_after(after), m_event(event)
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && (!m_after || noted(m_after)))
            noteOnce(m_event);
        return QObject::eventFilter(watched, event);
    }

private:
    const char* m_after;
    const char* m_event;
};

void watchPaint(QWidget* widget, const char* after, const char* event)
{
    widget->installEventFilter(new PaintWatch(widget, after, event));
}
} // namespace

void StartupTrace::watchTradeWorker(TradeWorker* worker)
{
    // Direct: noted on the trade thread when it happens, not when the interface gets to it.
    QObject::connect(
        worker, &TradeWorker::userLoginStatus, worker,
        [](bool loggedIn) {
            if (loggedIn)
                noteOnce("login");
        },
        Qt::DirectConnection);
    QObject::connect(
        InstrumentConfig::instance(), &InstrumentConfig::cataloguePublished, worker, [] { noteOnce("catalogue"); },
        Qt::DirectConnection);
}

void StartupTrace::watchAnswers(CallbackDispatcher::Targets& targets)
{
    const auto complete = targets.completePositionDetailAnswer;
    targets.completePositionDetailAnswer = [complete] {
        if (complete)
            complete();
        noteOnce("positions-answer");
    };
    // The last figure of an account answer.
    const auto frozen = targets.setFrozenMargin;
    targets.setFrozenMargin = [frozen](double value) {
        if (frozen)
            frozen(value);
        noteOnce("account-answer");
    };
}

void StartupTrace::watchPaints(QWidget* window, QTableWidget* account, QTableWidget* summary, QTableWidget* details)
{
    watchPaint(window, nullptr, "window");
    watchPaint(account->viewport(), "account-answer", "account");
    // The answer's last rows go in with the slice that completes it, so the
    // next paint of either grid shows them all (the other may need none).
    watchPaint(summary->viewport(), "positions-answer", "positions");
    watchPaint(details->viewport(), "positions-answer", "positions");
}

#endif
