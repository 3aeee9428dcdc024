#include "base/ThreadPost.h"

#include <QObject>
#include <QThread>
#include <QTimer>

bool postLater(int delayMs, QObject* context, std::function<void()> work)
{
    if (!context || !context->thread() || !context->thread()->isRunning())
        return false;
    QTimer::singleShot(delayMs, Qt::PreciseTimer, context, std::move(work));
    return true;
}
