/*
 * Keeps one atomic millisecond offset, which setNow computes and the installed function adds to
 * the system time at each call.
 */
#include "sim/front/FrontClock.h"

#include "base/Clock.h"

#include <atomic>

namespace {
std::atomic<qint64> g_offsetMs{0};
}

void FrontClock::install()
{
    Clock::setNowFunction(
        [] { return QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch() + g_offsetMs.load()); });
}

void FrontClock::setNow(const QDateTime& moment)
{
    g_offsetMs.store(moment.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch());
}
