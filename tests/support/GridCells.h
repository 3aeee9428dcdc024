#pragma once

// The one reader of grids for the tests: a cell, a row or a column as text, a
// row by the text of a key column, and cells by the header of their column for
// tests that must not depend on the column order. Header-only, widgets. Read
// through the model, so a grid of items and a grid with a model of its own
// (a QTableView) read alike.

#include <QAbstractItemModel>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTableWidget>
#include <QVariant>

namespace GridCells {

inline int rowCount(const QTableView* table)
{
    return table->model()->rowCount();
}

inline int columnCount(const QTableView* table)
{
    return table->model()->columnCount();
}

// The cell's value in the role (invalid when the grid holds no cell there).
inline QVariant cellData(const QTableView* table, int row, int column, int role = Qt::DisplayRole)
{
    return table->model()->index(row, column).data(role);
}

// The cell's text; "<none>" when the grid holds no item there, so a missing
// cell never passes for an empty one.
inline QString cellText(const QTableView* table, int row, int column)
{
    // A grid of items may hold an item without a text of its own: it reads empty.
    if (const auto* items = qobject_cast<const QTableWidget*>(table)) {
        const QTableWidgetItem* item = items->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }
    const QVariant value = cellData(table, row, column);
    return value.isValid() ? value.toString() : QStringLiteral("<none>");
}

// The header's text; empty when the column has none of its own.
inline QString headerText(const QTableView* table, int column)
{
    const QVariant value = table->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole);
    return value.type() == QVariant::String ? value.toString() : QString();
}

// A whole row as one text, cells joined by the separator, so one comparison
// checks every cell.
inline QString rowText(const QTableView* table, int row, const QString& separator = QStringLiteral(" | "))
{
    QStringList cells;
    for (int column = 0; column < columnCount(table); ++column)
        cells.append(cellText(table, row, column));
    return cells.join(separator);
}

// The row's cells in the given columns (a grid's column enum), in that order,
// as one text: a check of these cells that no other column can disturb.
inline QString cellsText(const QTableView* table, int row, const QList<int>& columns,
                         const QString& separator = QStringLiteral("|"))
{
    QStringList cells;
    for (int column : columns)
        cells.append(cellText(table, row, column));
    return cells.join(separator);
}

// The column's texts from the top row down.
inline QStringList columnTexts(const QTableView* table, int column)
{
    QStringList texts;
    for (int row = 0; row < rowCount(table); ++row)
        texts.append(cellText(table, row, column));
    return texts;
}

// The first row whose cell in the key column reads text; -1 when none.
inline int rowWith(const QTableView* table, int column, const QString& text)
{
    for (int row = 0; row < rowCount(table); ++row) {
        if (cellText(table, row, column) == text)
            return row;
    }
    return -1;
}

// The column whose header reads text (a sort arrow after it allowed); -1 when none.
inline int columnOf(const QTableView* table, const QString& text)
{
    for (int column = 0; column < columnCount(table); ++column) {
        const QVariant header = table->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole);
        if (header.type() == QVariant::String && header.toString().trimmed().startsWith(text.trimmed()))
            return column;
    }
    return -1;
}

// The text of the row's cell under header; empty when there is none.
inline QString text(const QTableView* table, int row, const QString& header)
{
    const int column = columnOf(table, header);
    if (row < 0 || row >= rowCount(table) || column < 0)
        return QString();
    const QString cell = cellText(table, row, column);
    return cell == QLatin1String("<none>") ? QString() : cell;
}

// The first row whose cells under the headers hold the texts; -1 when none.
inline int rowWith(const QTableView* table, const QList<QPair<QString, QString>>& cells)
{
    for (int row = 0; row < rowCount(table); ++row) {
        bool all = true;
        for (const auto& cell : cells)
            all = all && text(table, row, cell.first) == cell.second;
        if (all)
            return row;
    }
    return -1;
}

} // namespace GridCells
