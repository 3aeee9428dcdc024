/*
 * Compares two cells by the 64-bit keys in their item data, so the other cell needs no cast to
 * SortKeyItem.
 */
#include "orders/SortKeyItem.h"

SortKeyItem::SortKeyItem(const QString& text, qint64 sortKey) : QTableWidgetItem(text)
{
    setData(kSortKeyRole, sortKey);
}

bool SortKeyItem::operator<(const QTableWidgetItem& other) const
{
    const QVariant mine = data(kSortKeyRole);
    const QVariant theirs = other.data(kSortKeyRole);
    if (mine.isValid() && theirs.isValid())
        return mine.toLongLong() < theirs.toLongLong();
    return QTableWidgetItem::operator<(other);
}
