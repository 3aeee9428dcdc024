#pragma once

#include "orders/WorkingOrder.h"
#include "ticket/TicketOrder.h"

#include <QSet>
#include <QString>
#include <QVector>

// The closes this panel has sent that the working orders do not show yet.
// Between an accepted close and its first callback the grid lacks it, and a
// second close of the same lots in that moment (a double press) would be
// refused for lack of lots; so a sent close counts as working until its row
// appears, the positions are published again (it may have filled at once) or
// its time runs out (a lost callback).
class SentCloses {
public:
    static constexpr qint64 kLifetimeMs = 5000;

    // The accepted orders of a submission; opens are ignored. `working`: the
    // working orders when they were sent, so that its own row is told from older ones.
    void noteSent(const QVector<TicketOrder>& accepted, const WorkingOrders& working, qint64 nowMs);
    // A new position answer: whatever was sent before it is in the grid, in the positions or gone.
    void notePositionsChanged() { m_sent.clear(); }
    // The working orders with the sent closes that they do not show yet.
    WorkingOrders withSent(const WorkingOrders& working, qint64 nowMs);
    bool isEmpty() const { return m_sent.isEmpty(); }

private:
    struct Sent {
        QString contract;
        char buySell = '1';
        char openClose = '1';
        int volume = 0;
        qint64 sentAtMs = 0;
        QSet<QString> olderIds; // working orders that were there before it
    };
    QVector<Sent> m_sent;
};
