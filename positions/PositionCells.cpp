#include "positions/PositionCells.h"

#include "catalogue/InstrumentConfig.h"
#include "widgets/NumericTableWidgetItem.h"

#include <QHeaderView>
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

bool showsCatalogueFallback(const InstrumentConfig* config, const QString& contract)
{
    return config->displayName(contract) == contract || config->exchangeOf(contract).isEmpty() ||
           !config->contractTick(contract).has_value();
}

void setupTable(QTableWidget* table, const Column* columns, int count)
{
    table->setColumnCount(count);
    QStringList headers;
    for (int i = 0; i < count; ++i)
        headers << QString::fromUtf8(columns[i].header);
    table->setHorizontalHeaderLabels(headers);
    for (int i = 0; i < count; ++i)
        table->setColumnWidth(i, columns[i].width);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->setAlternatingRowColors(true);
}

} // namespace PositionCells
