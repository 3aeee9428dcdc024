#include "widgets/GridKit.h"

#include "base/PriceTone.h"
#include "base/TradeWords.h"
#include "widgets/CompactCell.h"
#include "widgets/NumericTableWidgetItem.h"
#include "widgets/ThemeColours.h"
#include "widgets/ToneColour.h"

#include <QHeaderView>
#include <QTableWidget>

namespace GridKit {

namespace {

// A centred cell of the kind, with the foreground when it is valid.
QTableWidgetItem* makeCell(const QString& text, bool numeric, const QColor& foreground = QColor())
{
    QTableWidgetItem* item = newItem(text, numeric);
    item->setTextAlignment(Qt::AlignCenter);
    if (foreground.isValid())
        item->setForeground(foreground);
    return item;
}

} // namespace

void setupGridTable(QTableWidget* table, const QVector<GridColumn>& columns,
                    QAbstractItemView::SelectionMode selectionMode)
{
    const int count = columns.size();
    table->setColumnCount(count);
    QStringList headers;
    for (const GridColumn& column : columns)
        headers.append(column.header);
    table->setHorizontalHeaderLabels(headers);
    setupGridTable(static_cast<QTableView*>(table), columns, selectionMode);
}

void setupGridTable(QTableView* table, const QVector<GridColumn>& columns,
                    QAbstractItemView::SelectionMode selectionMode)
{
    const int count = columns.size();
    for (int i = 0; i < count; ++i) {
        table->setColumnWidth(i, columns.at(i).width);
        table->setColumnHidden(i, columns.at(i).hidden);
    }
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(selectionMode);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->setAlternatingRowColors(true);
}

QTableWidgetItem* newItem(const QString& text, bool numeric)
{
    if (numeric)
        return new CompactCell<NumericTableWidgetItem>(text);
    return new CompactCell<QTableWidgetItem>(text);
}

void putCell(QTableWidget* table, int row, int column, const QVector<GridColumn>& columns, const QString& text,
             const QColor& foreground)
{
    table->setItem(row, column, makeCell(text, columns.at(column).numeric(), foreground));
}

QTableWidgetItem* setCell(QTableWidget* table, int row, int column, const QString& text, bool numeric)
{
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = makeCell(text, numeric);
        table->setItem(row, column, item);
        return item;
    }
    // The existing item is reused, so numeric has no effect here and a foreground set earlier
    // stays.
    item->setText(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

QColor directionColour(const QString& word)
{
    // The whole word must match, unlike in offsetColour, where one character is enough.
    if (word == TradeWords::buy())
        return toneColour(PriceTone::Up);
    if (word == TradeWords::sell())
        return toneColour(PriceTone::Down);
    return QColor();
}

QColor offsetColour(const QString& word)
{
    if (word.contains(QStringLiteral("开")))
        return ThemeColours::colour(ThemeColour::OffsetOpen);
    if (word.contains(QStringLiteral("平")))
        return ThemeColours::colour(ThemeColour::OffsetClose);
    return QColor();
}

QColor signColour(double value)
{
    return toneColour(signTone(value));
}

} // namespace GridKit
