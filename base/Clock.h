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

    static void setNowFunction(NowFunction now);
    static void setSleepFunction(SleepFunction sleep);
    // Back to the system clock and real sleeps.
    static void reset();
};
