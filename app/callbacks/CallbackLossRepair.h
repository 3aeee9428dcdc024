#pragma once

#include <QString>
#include <QtGlobal>

// When lost callbacks are said and repaired: every loss is counted, the line
// and the full requery follow at once, but at most once a second, so that a
// flood neither floods the log nor the broker with queries.
class CallbackLossRepair {
public:
    static constexpr qint64 kMinGapMs = 1000;

    // Counts a loss at nowMs. Returns how many ms to wait before repairing:
    // 0 for now, more when the last repair was less than a second ago.
    qint64 noteLoss(quint64 count, qint64 nowMs);
    // At or after the wait: the datagrams lost since the last repair (0: nothing
    // to do yet), starting the next second.
    quint64 takeDue(qint64 nowMs);

    quint64 pending() const { return m_pending; }

    // The line said with the requery.
    static QString lossText(quint64 count);

private:
    quint64 m_pending = 0;
    qint64 m_lastRepairMs = 0;
    bool m_repaired = false;
};
