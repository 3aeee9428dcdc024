/*
 * Switches sorting off before the first change that could move a row and back on in the
 * destructor, so row indexes are not shifted by a sort in between.
 */
#include "positions/SortedBatch.h"

#include "positions/PositionCells.h"

#include <QHeaderView>
#include <QTableWidget>

SortedBatch::SortedBatch(QTableWidget* table) : m_table(table)
{
    if (m_table->isSortingEnabled())
        m_sortColumn = m_table->horizontalHeader()->sortIndicatorSection();
}

SortedBatch::~SortedBatch()
{
    // Turning sorting back on sorts the table once by the header's column and order.
    if (m_suspended)
        m_table->setSortingEnabled(true);
}

void SortedBatch::suspendSorting()
{
    if (m_sortColumn < 0 || m_suspended)
        return;
    m_table->setSortingEnabled(false);
    m_suspended = true;
}

QTableWidgetItem* SortedBatch::setCell(int row, int column, const QString& text, bool numeric)
{
    // Checked before the write: with sorting on, the table would move the row as soon as the text
    // changed, and the caller's row index would point at another row.
    if (column == m_sortColumn && !m_suspended) {
        const QTableWidgetItem* item = m_table->item(row, column);
        if (!item || item->text() != text)
            suspendSorting();
    }
    return PositionCells::setCell(m_table, row, column, text, numeric);
}

int SortedBatch::appendRow()
{
    suspendSorting();
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    return row;
}

void SortedBatch::removeRow(int row)
{
    m_table->removeRow(row);
}
