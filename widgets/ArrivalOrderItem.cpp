/*
 * Orders table cells by text and, where the texts are equal, by the arrival number given at
 * construction.
 */
#include "widgets/ArrivalOrderItem.h"

ArrivalOrderItem::ArrivalOrderItem(const QString& text, quint64 arrival) : QTableWidgetItem(text), m_arrival(arrival) {}

bool ArrivalOrderItem::operator<(const QTableWidgetItem& other) const
{
    const QString mine = text();
    const QString theirs = other.text();
    if (mine != theirs)
        return mine < theirs;
    // A plain item on the other side has no arrival number, so equal texts then compare as not
    // less.
    const auto* sequenced = dynamic_cast<const ArrivalOrderItem*>(&other);
    return sequenced && m_arrival < sequenced->m_arrival;
}

QTableWidgetItem* ArrivalOrderItem::clone() const
{
    return new ArrivalOrderItem(*this);
}
