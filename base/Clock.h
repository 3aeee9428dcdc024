#pragma once

#include <QDateTime>

#include <functional>

// The panel's one seam for time: the current local time and the blocking
// waits of the workers. Tests replace both so that a 13-second connection
// attempt runs in milliseconds. Safe to call from any thread.
class Clock {
public:
    using NowFunction = std::function<QDateTime()>;
    using SleepFunction = std::function<void(int milliseconds)>;

    static QDateTime now();
    static qint64 currentMSecsSinceEpoch();
    static void sleepMs(int milliseconds);
    // Asks ready() at once and then after every wait of pollMs, until it is
    // true (returns true) or totalMs have been waited (returns false): a fast
    // answer costs no wait, a slow one still gets the whole time. The waits
    // go through sleepMs and are counted, not read from the clock, so a test's
    // waits take no time.
    static bool waitUntil(const std::function<bool()>& ready, int totalMs, int pollMs);

    static void setNowFunction(NowFunction now);
    static void setSleepFunction(SleepFunction sleep);
    // Back to the system clock and real sleeps.
    static void reset();
};
