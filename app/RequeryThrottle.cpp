#include "app/RequeryThrottle.h"

qint64 RequeryThrottle::request(qint64 nowMs)
{
    if (m_due)
        return kAlreadyDue;
    // A clock set back counts as a second gone by: never a wait of hours.
    if (!m_ranOnce || nowMs - m_lastRunMs >= kIntervalMs || nowMs < m_lastRunMs) {
        m_ranOnce = true;
        m_lastRunMs = nowMs;
        return 0;
    }
    m_due = true;
    return m_lastRunMs + kIntervalMs - nowMs;
}

void RequeryThrottle::fire(qint64 nowMs)
{
    m_due = false;
    m_ranOnce = true;
    m_lastRunMs = nowMs;
}
