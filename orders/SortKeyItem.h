#pragma once

#include <QTableWidgetItem>

// A cell that sorts by a key of its own instead of its text, so that what it
// shows can change without changing the order. Cells without a key (either
// side) fall back to the text order.
class SortKeyItem : public QTableWidgetItem {
public:
    static constexpr int kSortKeyRole = Qt::UserRole + 1;

    SortKeyItem(const QString& text, qint64 sortKey);
    bool operator<(const QTableWidgetItem& other) const override;
};
