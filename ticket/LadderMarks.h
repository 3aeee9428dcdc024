#pragma once

#include "orders/WorkingOrder.h"

#include <QHash>
#include <QString>

// The lots of the trader's own working orders of one contract at each price,
// for the marks beside the ladder's levels: buys beside the bids, sells
// beside the asks. Prices are compared on the contract's tick.
class LadderMarks {
public:
    LadderMarks() = default;
    LadderMarks(const WorkingOrders& working, const QString& contract, double tick);

    int lotsAt(bool buy, double price) const;
    bool isEmpty() const { return m_buys.isEmpty() && m_sells.isEmpty(); }
    // "挂3" for lots, empty for none.
    static QString markText(int lots);

private:
    qint64 stepOf(double price) const;

    double m_tick = 0.01;
    QHash<qint64, int> m_buys;
    QHash<qint64, int> m_sells;
};
