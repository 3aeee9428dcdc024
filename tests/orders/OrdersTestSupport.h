#pragma once

// Helpers of the order view tests: the datagrams that feed the views and a
// grid row read as one string.

#include "CallbackDatagrams.h"

#include <QStringList>
#include <QTableWidget>

namespace OrdersTest {

using namespace TestDatagrams;

inline QString cellText(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

// The whole row as "a|b|c", so one comparison checks every cell.
inline QString rowText(const QTableWidget* table, int row)
{
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column)
        cells.append(cellText(table, row, column));
    return cells.join(QLatin1Char('|'));
}

inline QStringList columnTexts(const QTableWidget* table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts.append(cellText(table, row, column));
    return texts;
}

} // namespace OrdersTest
