#pragma once

#include "widgets/SortingPause.h"

#include <QString>

class QTableWidget;
class QTableWidgetItem;
class SortedRun;

// Changes to a sorted table made as one step. Rows stay where they are while
// the batch runs; the table is sorted again once, when the batch ends, and
// only if a row was added or a cell of the sort column changed its text.
// Changes elsewhere never move a row, so they need no sort at all. Inside a
// SortedRun on the table the batch is one step of the run, which sorts once
// when it ends.
class SortedBatch {
public:
    explicit SortedBatch(QTableWidget* table);
    ~SortedBatch();
    SortedBatch(const SortedBatch&) = delete;
    SortedBatch& operator=(const SortedBatch&) = delete;

    // Sets the cell's text (creating a centred item of the column's kind); returns the item.
    QTableWidgetItem* setCell(int row, int column, const QString& text, bool numeric);
    // Appends an empty row; returns its index.
    int appendRow();
    void removeRow(int row);
    // -1 when the table does not sort.
    int sortColumn() const { return m_sortColumn; }

private:
    void suspendSorting();

    QTableWidget* m_table;
    SortedRun* m_run;
    int m_sortColumn = -1; // -1: the table was not sorting
    // Outside a run; begins with the first change that may move a row.
    SortingPause m_pause;
};
