#pragma once

#include <QtGlobal>

// At most one full requery a second. A request within the second after the
// last requery is not lost (it may be the sign of a new day that came just
// after a manual refresh): it runs once, when the second is over, for every
// request made meanwhile. Plain: the caller gives the time and owns the timer.
class RequeryThrottle {
public:
    static constexpr qint64 kIntervalMs = 1000;
    static constexpr qint64 kAlreadyDue = -1;

    // 0: run now. Above 0: run after that many milliseconds, and call fire()
    // then. kAlreadyDue: a requery is waiting already; nothing more to do.
    qint64 request(qint64 nowMs);
    // The waiting requery runs now.
    void fire(qint64 nowMs);
    bool isDue() const { return m_due; }

private:
    bool m_ranOnce = false;
    qint64 m_lastRunMs = 0;
    bool m_due = false;
};
