#pragma once

#include "widgets/NumericTableWidgetItem.h"

#include <QString>
#include <QTableWidgetItem>

// A cell of a floating profit that keeps the number. Its text (no decimals,
// digits grouped), its sign colour and, for 逐笔浮盈, its bold font come from
// it; the text is made when it is read, so a price batch makes no text for a
// row out of view. setProfit changes the number without telling the table:
// the detail grid tells it once per batch about the rows whose look changed.
// Sorted, it compares as the text it shows, as every numeric cell does.
class ProfitCell : public NumericTableWidgetItem {
public:
    static constexpr int cellType = QTableWidgetItem::UserType + 0x52;
    // The item as a profit cell; null for any other item.
    static ProfitCell* of(QTableWidgetItem* item)
    {
        return item && item->type() == cellType ? static_cast<ProfitCell*>(item) : nullptr;
    }

    ProfitCell(double profit, bool bold);

    double profit() const { return m_profit; }
    // Returns whether the cell now shows another text or colour.
    bool setProfit(double profit);
    // Whether the two profits show the same text and colour.
    static bool showSame(double a, double b);

    QVariant data(int role) const override;
    // A text set from outside is read as the number it shows.
    void setData(int role, const QVariant& value) override;
    QTableWidgetItem* clone() const override;

private:
    double m_profit = 0.0;
    mutable QString m_text;
    mutable bool m_textKnown = false;
};
