#pragma once

#include <QDateTime>

// The front's time: the system clock moved by an offset, so that a test or a
// demo can start the front at any moment and move it forward while it runs
// (the trading day roll). Installed as the process's Clock seam.
class FrontClock {
public:
    static void install();
    // Makes now() read moment from here on; time keeps running from there.
    static void setNow(const QDateTime& moment);
};
