#include "positions/ProfitCell.h"

#include "positions/AmountFormat.h"
#include "widgets/GridKit.h"

#include <QBrush>
#include <QFont>

#include <cmath>

ProfitCell::ProfitCell(double profit, bool bold) : NumericTableWidgetItem(cellType), m_profit(profit)
{
    // Out of any table: stored without telling one.
    NumericTableWidgetItem::setData(Qt::TextAlignmentRole, int(Qt::AlignCenter));
    if (bold) {
        QFont font;
        font.setBold(true);
        NumericTableWidgetItem::setData(Qt::FontRole, font);
    }
}

bool ProfitCell::showSame(double a, double b)
{
    // amountText rounds half away from zero to a whole number, as std::round
    // does, and the colour follows the rounded value's sign.
    if (!std::isfinite(a) || !std::isfinite(b))
        return a == b;
    return std::round(a) == std::round(b);
}

bool ProfitCell::setProfit(double profit)
{
    const bool changed = !showSame(m_profit, profit);
    m_profit = profit;
    if (changed) {
        m_textKnown = false;
        forgetKey();
    }
    return changed;
}

QVariant ProfitCell::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (!m_textKnown) {
            m_text = amountText(m_profit, 0);
            m_textKnown = true;
        }
        return m_text;
    case Qt::ForegroundRole:
        return QBrush(GridKit::signColour(shownSign(m_profit, 0)));
    default:
        return NumericTableWidgetItem::data(role);
    }
}

void ProfitCell::setData(int role, const QVariant& value)
{
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        QString text = value.toString();
        text.remove(QLatin1Char(','));
        m_profit = text.toDouble();
        m_textKnown = false;
    }
    // Tells the table, when it is in one.
    NumericTableWidgetItem::setData(role, value);
}

QTableWidgetItem* ProfitCell::clone() const
{
    return new ProfitCell(*this);
}
