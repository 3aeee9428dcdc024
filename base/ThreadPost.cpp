#include "base/ThreadPost.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>

bool postLater(int delayMs, QObject* context, std::function<void()> work)
{
    if (!context || !context->thread() || !context->thread()->isRunning())
        return false;
    // The timer is made on context's thread as its child, so that it goes with context; a single-shot
    // timer of Qt's own would stay behind, never freed, if that thread ended before it fired. The call
    // that makes it is a posted event of context, dropped with context too.
    QMetaObject::invokeMethod(
        context,
        [context, delayMs, work = std::move(work)] {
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
