/*
 * Sums up losses and keeps repairs kMinGapMs apart: noteLoss says how long to wait, takeDue hands
 * out the sum and starts the next gap.
 */
#include "app/callbacks/CallbackLossRepair.h"

qint64 CallbackLossRepair::noteLoss(quint64 count, qint64 nowMs)
{
    m_pending += count;
    // Repaired at 5000, now 5300: wait 700; a clock set back counts as due.
    if (!m_repaired || nowMs - m_lastRepairMs >= kMinGapMs || nowMs < m_lastRepairMs)
        return 0;
    return kMinGapMs - (nowMs - m_lastRepairMs);
}

quint64 CallbackLossRepair::takeDue(qint64 nowMs)
{
    if (m_pending == 0)
        return 0;
    if (m_repaired && nowMs - m_lastRepairMs < kMinGapMs && nowMs >= m_lastRepairMs)
        return 0;
    const quint64 lost = m_pending;
    m_pending = 0;
    m_repaired = true;
    m_lastRepairMs = nowMs;
    return lost;
}

QString CallbackLossRepair::lossText(quint64 count)
{
    return QStringLiteral("交易回报丢失 %1 条，正在重新查询委托、持仓和资金").arg(count);
}
