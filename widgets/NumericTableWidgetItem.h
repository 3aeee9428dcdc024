#pragma once

#include <QTableWidgetItem>

// A cell that sorts by value: "," and "%" are ignored, and texts that are
// not both numbers fall back to the ordinary text order.
class NumericTableWidgetItem : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;
    bool operator<(const QTableWidgetItem& other) const override;
    void setData(int role, const QVariant& value) override;
    // GridKit::kNumericRole: true.
    QVariant data(int role) const override;

    // The text as these cells read it: "," and "%" ignored.
    static double numberOf(const QString& text, bool* ok);

protected:
    // For cells that keep their text themselves: the number is read again.
    void forgetKey() { m_key.known = false; }

private:
    // The text read as a number, kept until the text changes: a sort reads
    // each cell many times.
    struct Key {
        bool known = false;
        bool ok = false;
        double value = 0;
    };
    const Key& key() const;
    mutable Key m_key;
};
