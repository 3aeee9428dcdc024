#pragma once

// The one reader of grids for the tests: a cell, a row or a column as text, a
// row by the text of a key column, and cells by the header of their column for
// tests that must not depend on the column order. Header-only, widgets.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTableWidget>

namespace GridCells {

// The cell's text; "<none>" when the grid holds no item there, so a missing
// cell never passes for an empty one.
inline QString cellText(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

// A whole row as one text, cells joined by the separator, so one comparison
// checks every cell.
inline QString rowText(const QTableWidget* table, int row, const QString& separator = QStringLiteral(" | "))
{
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column)
        cells.append(cellText(table, row, column));
    return cells.join(separator);
}

// The row's cells in the given columns (a grid's column enum), in that order,
// as one text: a check of these cells that no other column can disturb.
inline QString cellsText(const QTableWidget* table, int row, const QList<int>& columns,
                         const QString& separator = QStringLiteral("|"))
{
    QStringList cells;
    for (int column : columns)
        cells.append(cellText(table, row, column));
    return cells.join(separator);
}

// The column's texts from the top row down.
inline QStringList columnTexts(const QTableWidget* table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts.append(cellText(table, row, column));
    return texts;
}

// The first row whose cell in the key column reads text; -1 when none.
inline int rowWith(const QTableWidget* table, int column, const QString& text)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* item = table->item(row, column);
        if (item && item->text() == text)
            return row;
    }
    return -1;
}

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
