/*
 * Gives the time and sleeps through the system unless a replacement function is set. The
 * replacements sit in two slots shared by all threads and guarded by one mutex. waitUntil() sleeps
 * through sleepMs(), so a replaced sleep drives it too.
 */
#include "base/Clock.h"

#include <QThread>
#include <mutex>

#include <algorithm>
#include <memory>

namespace {
std::mutex& seamMutex()
{
    static std::mutex mutex;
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
        // Only the pointer is copied under the lock. The copy keeps the function alive if reset()
        // runs meanwhile, and calling it unlocked lets it use Clock itself without a deadlock.
        std::lock_guard<std::mutex> lock(seamMutex());
        fn = nowSlot();
    }
    return fn ? (*fn)() : QDateTime::currentDateTime();
}

qint64 Clock::currentMSecsSinceEpoch()
{
    std::shared_ptr<const NowFunction> fn;
    {
        std::lock_guard<std::mutex> lock(seamMutex());
        fn = nowSlot();
    }
    // The system's instant needs no local time, whose zone the system looks up on every call.
    return fn ? (*fn)().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

void Clock::sleepMs(int milliseconds)
{
    std::shared_ptr<const SleepFunction> fn;
    {
        std::lock_guard<std::mutex> lock(seamMutex());
        fn = sleepSlot();
    }
    if (fn)
        (*fn)(milliseconds);
    else if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

bool Clock::waitUntil(const std::function<bool()>& ready, int totalMs, int pollMs)
{
    // At least 1, so that a poll time of 0 still moves the loop forward.
    const int step = std::max(1, pollMs);
    // With 100 in total and a poll of 30 it sleeps 30, 30, 30 and 10, then tests ready() a last
    // time. A total of 0 still tests once.
    for (int waited = 0;; waited += step) {
        if (ready())
            return true;
        if (waited >= totalMs)
            return false;
        sleepMs(std::min(step, totalMs - waited));
    }
}

void Clock::setNowFunction(NowFunction now)
{
    std::lock_guard<std::mutex> lock(seamMutex());
    // An empty function clears the slot, which brings back the system's time.
    nowSlot() = now ? std::make_shared<const NowFunction>(std::move(now)) : nullptr;
}

void Clock::setSleepFunction(SleepFunction sleep)
{
    std::lock_guard<std::mutex> lock(seamMutex());
    sleepSlot() = sleep ? std::make_shared<const SleepFunction>(std::move(sleep)) : nullptr;
}

void Clock::reset()
{
    std::lock_guard<std::mutex> lock(seamMutex());
    nowSlot().reset();
    sleepSlot().reset();
}
