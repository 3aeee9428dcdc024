#pragma once

#include "widgets/NumericTableWidgetItem.h"

#include <QColor>
#include <QString>
#include <QVariant>

// A figure cell of the quote board. The board rewrites hundreds of these per
// batch; through QTableWidgetItem each change is one model notification, and
// once rows have been sorted Qt finds the changed cell's place by searching
// the whole table. This cell keeps its text and colour itself: `assign`
// changes them without a notification, and the board repaints the changed
// part of the row once. Everything else (setText, setForeground, the
// delegate, sorting) goes through data()/setData() as for any cell.
class QuoteCell : public NumericTableWidgetItem {
public:
    // type() of every QuoteCell, so the board tells its cells apart without a cast per cell.
    static constexpr int cellType = QTableWidgetItem::UserType + 0x51;
    // The cell as a QuoteCell, or nullptr.
    static QuoteCell* of(QTableWidgetItem* item)
    {
        return item && item->type() == cellType ? static_cast<QuoteCell*>(item) : nullptr;
    }

    QuoteCell(const QString& text, bool numeric);

    QTableWidgetItem* clone() const override { return new QuoteCell(*this); }
    QVariant data(int role) const override;
    void setData(int role, const QVariant& value) override;
    bool operator<(const QTableWidgetItem& other) const override;

    // New text and colour, the model not told; true when either changed.
    // The caller repaints the cell (or sorts, for the sorted column).
    bool assign(const QString& text, const QColor& colour);
    const QString& cellText() const { return m_text; }
    // Whether the cell sorts by its text's number.
    bool numeric() const { return m_numeric; }
    // The colour as data(Qt::ForegroundRole) reads it, without the role switch.
    const QVariant& foregroundData() const { return m_foreground; }

private:
    QString m_text;
    // Invalid until a colour is set: the view then uses the palette's text colour.
    QVariant m_foreground;
    // The colour of m_foreground; QBrush()'s black while unset, as
    // QTableWidgetItem::foreground() reads then.
    QColor m_colour;
    bool m_numeric;
};
