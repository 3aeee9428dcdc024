/*
 * Merges order callbacks and query answers into one record per order number. Both paths rank
 * competing records with progress() and store only what keptFields() lets through. applyCallback()
 * stamps each order with a number from the shared sequence, and applyAnswer() compares that stamp
 * with the marker of its query, so the marker has to come from the same sequence. m_entries holds
 * the records by number and m_order their listing order; both change together and hold the same
 * numbers.
 */
#include "orders/OrderBook.h"

#include "base/OrderRecordKeys.h"

#include <tuple>

namespace {

const QString& kOrderSysId = OrderKey::OrderSysID;

int tradedLots(const OrderBook::Record& r)
{
    bool ok = false;
    const int lots = r.value(OrderKey::VolumeTraded).trimmed().toInt(&ok);
    // A missing or unreadable count ranks as 0 lots.
    return ok ? lots : 0;
}

// How far along an order is: ended, then lots traded, then submitted < queueing < partly traded.
std::tuple<int, int, int> progress(const OrderBook::Record& r)
{
    const QString status = r.value(OrderKey::OrderStatus);
    int working = 0;
    if (status == QLatin1String("a"))
        working = 1;
    else if (status == QLatin1String("3"))
        working = 2;
    else if (status == QLatin1String("1"))
        working = 3;
    // Tuples compare from the left: "5" with 0 lots is ahead of "1" with 4, and "3" with 3 lots is
    // ahead of "1" with 2. The working rank decides only at equal lots.
    return {OrderBook::isEndedStatus(status) ? 1 : 0, tradedLots(r), working};
}

// What the order grids show of an order and what the book compares; a
// callback carries some thirty fields more, and a day holds ten thousand orders.
OrderBook::Record keptFields(const OrderBook::Record& r)
{
    static const QString keys[] = {
        OrderKey::Direction,     OrderKey::InsertDate,          OrderKey::InsertTime,
        OrderKey::InstrumentID,  OrderKey::LimitPrice,          OrderKey::Offset,
        OrderKey::OrderRef,      OrderKey::OrderStatus,         OrderKey::OrderSysID,
        OrderKey::StatusMsg,     OrderKey::VolumeTotalOriginal, OrderKey::VolumeTraded,
        OrderKey::TimeCondition, OrderKey::VolumeCondition, // the order type
    };
    OrderBook::Record kept;
    for (const QString& key : keys) {
        const auto it = r.constFind(key);
        if (it != r.constEnd())
            kept.insert(key, it.value());
    }
    return kept;
}

} // namespace

OrderBook::OrderBook(std::shared_ptr<OrderEventSequence> sequence)
    : m_sequence(sequence ? std::move(sequence) : std::make_shared<OrderEventSequence>())
{
}

bool OrderBook::isWorkingStatus(const QString& status)
{
    return status == QLatin1String("1") || status == QLatin1String("3") || status == QLatin1String("a");
}

bool OrderBook::isEndedStatus(const QString& status)
{
    return status == QLatin1String("0") || status == QLatin1String("2") || status == QLatin1String("4") ||
           status == QLatin1String("5");
}

bool OrderBook::isBehind(const Record& candidate, const Record& kept)
{
    return progress(candidate) < progress(kept);
}

bool OrderBook::applyCallback(const Record& order)
{
    const QString id = order.value(kOrderSysId);
    if (id.isEmpty())
        return true;
    const quint64 number = m_sequence->advance();
    auto found = m_entries.find(id);
    if (found == m_entries.end()) {
        m_entries.insert(id, Entry{keptFields(order), number});
        m_order.append(id);
        return true;
    }
    // Stamped before the check below, so even a refused record protects the order from an answer
    // asked for earlier.
    found->lastCallback = number;
    // Equal progress is not behind, so a repeat with, say, a new status message replaces the
    // record.
    if (isBehind(order, found->record))
        return false;
    found->record = keptFields(order);
    return true;
}

void OrderBook::applyAnswer(const QList<Record>& answer, quint64 queryMarker)
{
    QHash<QString, Entry> next;
    QStringList order;
    for (const Record& record : answer) {
        const QString id = record.value(kOrderSysId);
        if (id.isEmpty())
            continue;
        auto already = next.find(id);
        if (already != next.end()) {
            // The same number twice in one answer: the later state counts.
            if (!isBehind(record, already->record))
                already->record = keptFields(record);
            continue;
        }
        Entry entry{keptFields(record), 0};
        const auto kept = m_entries.constFind(id);
        if (kept != m_entries.constEnd()) {
            entry.lastCallback = kept->lastCallback;
            // With the marker at 10, a kept record of 3 lots stamped 12 beats an answer of 2 lots;
            // stamped 9, it gives way to the answer.
            if (kept->lastCallback > queryMarker && isBehind(record, kept->record))
                entry.record = kept->record;
        }
        next.insert(id, entry);
        order.append(id);
    }
    // Goes through m_order because the hash has no fixed order. An order known only from answers
    // has stamp 0, never above the marker, so it goes once an answer lacks it.
    for (const QString& id : qAsConst(m_order)) {
        const Entry entry = m_entries.value(id);
        if (!next.contains(id) && entry.lastCallback > queryMarker) {
            next.insert(id, entry);
            order.append(id);
        }
    }
    // Replaced only now, since both loops above read the old entries.
    m_entries = std::move(next);
    m_order = std::move(order);
}

QList<OrderBook::Record> OrderBook::orders() const
{
    QList<Record> list;
    list.reserve(m_order.size());
    for (const QString& id : m_order)
        list.append(m_entries.value(id).record);
    return list;
}
