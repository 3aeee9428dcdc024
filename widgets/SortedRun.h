#pragma once

#include "widgets/SortingPause.h"

#include <QHash>
#include <QMetaObject>
#include <Qt>

#include <vector>

class QTableWidget;
class QTableWidgetItem;

// Many steps on a sorted table (each step one SortedBatch) with one sort at
// the end instead of one per step, and rows in exactly the order that sorting
// after every step would have left them, ties included. While the run lasts
// the table does not sort; the run keeps the order the rows would have (the
// table's sort is stable, so ties follow the rows' positions before each sort)
// with a few comparisons per step, and at its end arranges rows that tie so
// that the table's one stable sort puts them in that order.
//
// The table must be sorted when the run begins (every change of these grids
// sorts at its end). A table that does not sort, or has a row without a cell
// in its sort column, gets no run: its steps sort as they go.
class SortedRun {
public:
    // Where the grid puts a new row before it sorts: behind every row (the
    // row goes behind the rows it ties with) or on top (ahead of them).
    enum class NewRows { Appended, OnTop };

    explicit SortedRun(QTableWidget* table, NewRows newRows = NewRows::Appended);
    ~SortedRun();
    SortedRun(const SortedRun&) = delete;
    SortedRun& operator=(const SortedRun&) = delete;

    // The run under way on the table, if any (used by SortedBatch).
    static SortedRun* of(const QTableWidget* table);

    int sortColumn() const { return m_column; }
    // False when the table was not sorted as the run began: its steps sort as they go.
    bool active() const { return m_column >= 0; }
    // Before a row is appended or a cell of the sort column changes: from then
    // on the table does not sort until the run ends.
    void suspendSorting();
    // The cell of the sort column was created or got a new text in this step.
    void noteSortCell(QTableWidgetItem* item);
    // The cell of the sort column was replaced by a new one (before: the cell
    // it replaced, already gone; null for a new row).
    void replaceSortCell(const QTableWidgetItem* before, QTableWidgetItem* after);
    // The step ended: the order is what sorting the table now would give.
    void endStep();
    // Removes the row; a current cell on it moves to the row that would have
    // been above it (below it when it was the first), as it would have with
    // the table sorted.
    void removeRow(int row);

private:
    bool less(const QTableWidgetItem* left, const QTableWidgetItem* right) const;
    bool tie(const QTableWidgetItem* left, const QTableWidgetItem* right) const;
    void forgetRows(int first, int last);
    // Rows that tie change places so that the table's stable sort keeps their order.
    void arrangeTies();
    void moveRows(const QHash<int, int>& targetOfRow);

    QTableWidget* m_table;
    int m_column = -1; // -1: no run
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    NewRows m_newRows = NewRows::Appended;
    // Begins with the first change that may move a row; ends with the run, after its ties are arranged.
    SortingPause m_pause;
    // The sort column's cells in the order the rows would have.
    std::vector<QTableWidgetItem*> m_order;
    // Cells noted in this step, in the order first noted (new rows: the order appended).
    std::vector<QTableWidgetItem*> m_touched;
    QMetaObject::Connection m_removals;
};
