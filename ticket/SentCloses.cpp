/*
 * Keeps the closes just sent and adds them to the working orders until they show up there.
 * noteSent records them with the order ids known at that moment; withSent drops the entries that
 * are settled and returns the enlarged list.
 */
#include "ticket/SentCloses.h"

void SentCloses::noteSent(const QVector<TicketOrder>& accepted, const WorkingOrders& working, qint64 nowMs)
{
    QSet<QString> ids;
    for (const WorkingOrder& order : working)
        ids.insert(order.orderSysId);
    for (const TicketOrder& order : accepted) {
        if (order.openClose == '0' || order.volume <= 0)
            continue;
        m_sent.append({order.contract, order.buySell, order.openClose, order.volume, nowMs, ids});
    }
}

WorkingOrders SentCloses::withSent(const WorkingOrders& working, qint64 nowMs)
{
    // A row can account for one sent close only. After two equal closes and one new row, the first
    // entry claims the row and the second is still counted.
    QSet<QString> claimed;
    WorkingOrders counted = working;
    for (int index = 0; index < m_sent.size();) {
        const Sent& sent = m_sent[index];
        bool shown = false;
        // Its row: one of its kind the grid did not have when it was sent, not another's.
        for (const WorkingOrder& order : working) {
            if (order.contract == sent.contract && order.buySell == sent.buySell && order.openClose == sent.openClose &&
                !sent.olderIds.contains(order.orderSysId) && !claimed.contains(order.orderSysId)) {
                claimed.insert(order.orderSysId);
                shown = true;
                break;
            }
        }
        if (shown || nowMs - sent.sentAtMs > kLifetimeMs) {
            // The next entry moves into this index, so it is not advanced.
            m_sent.removeAt(index);
            continue;
        }
        WorkingOrder stand;
        stand.contract = sent.contract;
        stand.buySell = sent.buySell;
        stand.openClose = sent.openClose;
        stand.pending = sent.volume;
        counted.append(stand);
        ++index;
    }
    return counted;
}
