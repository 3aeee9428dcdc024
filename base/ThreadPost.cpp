#include "base/ThreadPost.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <mutex>

namespace {
// Qt frees a queued functor in whichever thread lets go of it last, under a
// count that ThreadSanitizer cannot see inside Qt: the poster freeing it after
// the receiver ran it looked like a race. The poster holds this lock until Qt
// has let go of the poster's reference, and the receiver takes it before it
// reads the functor, so the receiver always lets go last and frees what it read.
std::mutex g_posting;
} // namespace

bool postLater(int delayMs, QObject* context, std::function<void()> work)
{
    if (!context || !context->thread() || !context->thread()->isRunning())
        return false;
    // The timer is made on context's thread as its child, so that it goes with context; a single-shot
    // timer of Qt's own would stay behind, never freed, if that thread ended before it fired. The call
    // that makes it is a posted event of context, dropped with context too.
    const std::lock_guard<std::mutex> posting(g_posting);
    QMetaObject::invokeMethod(
        context,
        [context, delayMs, work = std::move(work)] {
            {
                const std::lock_guard<std::mutex> posted(g_posting);
            }
            auto* timer = new QTimer(context);
            timer->setSingleShot(true);
            timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer, &QTimer::timeout, context, [timer, work] {
                timer->deleteLater();
                work();
            });
            timer->start(delayMs);
        },
        Qt::QueuedConnection);
    return true;
}
