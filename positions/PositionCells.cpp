#include "positions/PositionCells.h"

#include "widgets/NumericTableWidgetItem.h"

#include <QTableWidget>

namespace PositionCells {

QColor buyColour()
{
    return QColor(255, 0, 0);
}
QColor sellColour()
{
    return QColor(0, 128, 0);
}

QColor signColour(int sign)
{
    if (sign > 0)
        return buyColour();
    if (sign < 0)
        return sellColour();
    return QColor(0, 0, 0);
}

QColor directionColour(const QString& direction)
{
    return direction == QStringLiteral("买") ? buyColour() : sellColour();
}

QTableWidgetItem* setCell(QTableWidget* table, int row, int column, const QString& text, bool numeric)
{
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = numeric ? new NumericTableWidgetItem(text) : new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        table->setItem(row, column, item);
        return item;
    }
    item->setText(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

int findRow(const QTableWidget* table, int column, const QString& text)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* item = table->item(row, column);
        if (item && item->text() == text)
            return row;
    }
    return -1;
}

} // namespace PositionCells
