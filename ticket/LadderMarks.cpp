/*
 * Sums the pending lots of one contract's orders by price step, buys and sells apart. The
 * constructor fills the two maps and lotsAt looks them up, both through stepOf, so equal prices
 * meet on one key.
 */
#include "ticket/LadderMarks.h"

#include <cmath>

LadderMarks::LadderMarks(const WorkingOrders& working, const QString& contract, double tick)
    : m_tick(tick > 0.0 ? tick : 0.01)
{
    for (const WorkingOrder& order : working) {
        if (order.contract != contract || order.pending <= 0 || !(order.price > 0.0))
            continue;
        const qint64 step = stepOf(order.price);
        if (step >= 0)
            (order.buySell == '0' ? m_buys : m_sells)[step] += order.pending;
    }
}

qint64 LadderMarks::stepOf(double price) const
{
    const double steps = price / m_tick;
    // A feed's placeholder for an empty level (DBL_MAX) has no step.
    if (!std::isfinite(steps) || steps > 1e15)
        return -1;
    // Rounding absorbs the error of the division: 3500.2 at a tick of 0.2 is step 17501.
    return static_cast<qint64>(std::llround(steps));
}

int LadderMarks::lotsAt(bool buy, double price) const
{
    const qint64 step = price > 0.0 ? stepOf(price) : -1;
    return step < 0 ? 0 : (buy ? m_buys : m_sells).value(step, 0);
}

QString LadderMarks::markText(int lots)
{
    return lots > 0 ? QStringLiteral("挂%1").arg(lots) : QString();
}
