#pragma once

#include "base/GridColumn.h"

#include <QAbstractItemView>
#include <QColor>
#include <QString>
#include <QVector>

class QTableView;
class QTableWidget;
class QTableWidgetItem;

// The grid kernel's set-up and cells, with widgets/GridRowIndex (rows by
// key), widgets/SortingPause, widgets/SortedBatch and widgets/SortedRun
// (sorting paused and sorted once): the set-up from a column table, cells of
// a column's kind, and the colours of directions, offsets and signed figures.
namespace GridKit {

// True in a cell that sorts by value (a numeric column's): the CSV export
// writes such columns as numbers. A grid of items answers it from its cells,
// a grid's own model from its column table.
constexpr int kNumericRole = Qt::UserRole + 4;

// Column count, headers, widths and hidden columns from the column table (gridColumnTable);
// whole-row selection in the given mode, no editing, no row numbers,
// resizable sections, alternating rows.
void setupGridTable(QTableWidget* table, const QVector<GridColumn>& columns,
                    QAbstractItemView::SelectionMode selectionMode);
// The same for a view whose model answers the columns and their headers.
void setupGridTable(QTableView* table, const QVector<GridColumn>& columns,
                    QAbstractItemView::SelectionMode selectionMode);

// A bare cell of the kind: numeric cells sort by value.
QTableWidgetItem* newItem(const QString& text, bool numeric);
// Puts a fresh centred cell of the column's kind at (row, column).
void putCell(QTableWidget* table, int row, int column, const QVector<GridColumn>& columns, const QString& text,
             const QColor& foreground = QColor());
// Sets the text of the cell at (row, column), creating a centred cell of the
// kind when there is none; an existing cell keeps its other roles. Returns it.
QTableWidgetItem* setCell(QTableWidget* table, int row, int column, const QString& text, bool numeric);

// "买" as up, "卖" as down; any other text has no colour (invalid).
QColor directionColour(const QString& word);
// Any "开" dark blue, else any "平" orange, else no colour (invalid).
QColor offsetColour(const QString& word);
// A signed figure: up above 0, down below 0, plain at 0.
QColor signColour(double value);

} // namespace GridKit
