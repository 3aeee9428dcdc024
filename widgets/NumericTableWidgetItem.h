#pragma once

#include <QTableWidgetItem>

// A cell that sorts by value: "," and "%" are ignored, and texts that are
// not both numbers fall back to the ordinary text order.
class NumericTableWidgetItem : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;
    bool operator<(const QTableWidgetItem& other) const override;
};
