#pragma once

#include "trading/OrderEventSequence.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

// The day's orders as the panel knows them, one record per order number, fed
// by two sources that race each other: order callbacks and the answers of
// order queries. An answer is the broker's list at the moment it was taken,
// and callbacks handled after the query was asked for may be newer than it.
//
// The rules: an order whose last callback came before the query started is
// exactly what the answer says (missing from the answer: gone). An order
// with a callback after that keeps whichever record is further along (ended
// beats working, more lots traded beats fewer), and stays when the answer
// lacks it. A status only moves forward, so a stale record never undoes a
// newer one, whichever arrives last.
//
// Of each record it keeps the fields the order grids show (number, contract,
// direction, offset, status and its message, price, lots ordered and
// traded, insert date and time, reference, the time and volume conditions
// of its order type).
class OrderBook {
public:
    using Record = QMap<QString, QString>;

    explicit OrderBook(std::shared_ptr<OrderEventSequence> sequence = nullptr);

    std::shared_ptr<OrderEventSequence> sequence() const { return m_sequence; }

    // Keeps a callback's record unless it is behind the one kept; returns
    // whether it was kept (false: the grids already show a newer state).
    // Records without an order number are never kept and always pass.
    bool applyCallback(const Record& order);
    // The answer of a query that started when the sequence stood at queryMarker.
    void applyAnswer(const QList<Record>& answer, quint64 queryMarker);

    // The orders of the answer in its order, then those known only from later callbacks.
    QList<Record> orders() const;
    bool contains(const QString& orderSysId) const { return m_entries.contains(orderSysId); }
    Record order(const QString& orderSysId) const { return m_entries.value(orderSysId).record; }

    // "1", "3" and "a": still working at the exchange.
    static bool isWorkingStatus(const QString& status);
    // "0", "2", "4" and "5": the order will not change any more.
    static bool isEndedStatus(const QString& status);
    // Whether candidate is an earlier state of the order than kept.
    static bool isBehind(const Record& candidate, const Record& kept);

private:
    struct Entry {
        Record record;
        quint64 lastCallback = 0; // sequence number of its last callback, 0 when none
    };

    std::shared_ptr<OrderEventSequence> m_sequence;
    QHash<QString, Entry> m_entries;
    QStringList m_order;
};
