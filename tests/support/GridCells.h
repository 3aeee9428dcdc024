#pragma once

// A grid's cells by the header of their column, for tests that read what a
// panel shows without depending on its column order. Header-only, widgets.

#include <QString>
#include <QTableWidget>

namespace GridCells {

// The column whose header reads text (a sort arrow after it allowed); -1 when none.
inline int columnOf(const QTableWidget* table, const QString& text)
{
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem* header = table->horizontalHeaderItem(column);
        if (header && header->text().trimmed().startsWith(text.trimmed()))
            return column;
    }
    return -1;
}

// The text of the row's cell under header; empty when there is none.
inline QString text(const QTableWidget* table, int row, const QString& header)
{
    const int column = columnOf(table, header);
    if (row < 0 || row >= table->rowCount() || column < 0 || !table->item(row, column))
        return QString();
    return table->item(row, column)->text();
}

// The first row whose cells under the headers hold the texts; -1 when none.
inline int rowWith(const QTableWidget* table, const QList<QPair<QString, QString>>& cells)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        bool all = true;
        for (const auto& cell : cells)
            all = all && text(table, row, cell.first) == cell.second;
        if (all)
            return row;
    }
    return -1;
}

} // namespace GridCells
