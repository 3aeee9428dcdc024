#include "base/Clock.h"

#include <QMutex>
#include <QThread>

#include <memory>

namespace {
QMutex& seamMutex()
{
    static QMutex mutex;
    return mutex;
}
std::shared_ptr<const Clock::NowFunction>& nowSlot()
{
    static std::shared_ptr<const Clock::NowFunction> slot;
    return slot;
}
std::shared_ptr<const Clock::SleepFunction>& sleepSlot()
{
    static std::shared_ptr<const Clock::SleepFunction> slot;
    return slot;
}
} // namespace

QDateTime Clock::now()
{
    std::shared_ptr<const NowFunction> fn;
    {
        QMutexLocker lock(&seamMutex());
        fn = nowSlot();
    }
    return fn ? (*fn)() : QDateTime::currentDateTime();
}

qint64 Clock::currentMSecsSinceEpoch()
{
    return now().toMSecsSinceEpoch();
}

void Clock::sleepMs(int milliseconds)
{
    std::shared_ptr<const SleepFunction> fn;
    {
        QMutexLocker lock(&seamMutex());
        fn = sleepSlot();
    }
    if (fn)
        (*fn)(milliseconds);
    else if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void Clock::setNowFunction(NowFunction now)
{
    QMutexLocker lock(&seamMutex());
    nowSlot() = now ? std::make_shared<const NowFunction>(std::move(now)) : nullptr;
}

void Clock::setSleepFunction(SleepFunction sleep)
{
    QMutexLocker lock(&seamMutex());
    sleepSlot() = sleep ? std::make_shared<const SleepFunction>(std::move(sleep)) : nullptr;
}

void Clock::reset()
{
    QMutexLocker lock(&seamMutex());
    nowSlot().reset();
    sleepSlot().reset();
}
