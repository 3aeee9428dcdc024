#pragma once

#include <QString>

class QTableWidget;
class QTableWidgetItem;

// Changes to a sorted table made as one step. Rows stay where they are while
// the batch runs; the table is sorted again once, when the batch ends, and
// only if a row was added or a cell of the sort column changed its text.
// Changes elsewhere never move a row, so they need no sort at all.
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

private:
    void suspendSorting();

    QTableWidget* m_table;
    int m_sortColumn = -1; // -1: the table was not sorting
    bool m_suspended = false;
};
