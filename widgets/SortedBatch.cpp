#include "widgets/SortedBatch.h"

#include "widgets/GridKit.h"
#include "widgets/SortedRun.h"

#include <QHeaderView>
#include <QTableWidget>

SortedBatch::SortedBatch(QTableWidget* table) : m_table(table), m_run(SortedRun::of(table)), m_pause(table, false)
{
    if (m_run)
        m_sortColumn = m_run->sortColumn();
    else if (m_table->isSortingEnabled())
        m_sortColumn = m_table->horizontalHeader()->sortIndicatorSection();
}

SortedBatch::~SortedBatch()
{
    // Outside a run the pause ends after this body: the one sort of the batch.
    if (m_run)
        m_run->endStep();
}

void SortedBatch::suspendSorting()
{
    if (m_run) {
        m_run->suspendSorting();
        return;
    }
    if (m_sortColumn >= 0)
        m_pause.pause();
}

QTableWidgetItem* SortedBatch::setCell(int row, int column, const QString& text, bool numeric)
{
    QTableWidgetItem* item = m_table->item(row, column);
    if (!item || item->text() == text) {
        if (!item && m_run && column == m_sortColumn)
            suspendSorting();
        QTableWidgetItem* cell = GridKit::setCell(m_table, row, column, text, numeric);
        if (!item && m_run && column == m_sortColumn)
            m_run->noteSortCell(cell);
        return cell;
    }
    if (column == m_sortColumn) {
        suspendSorting();
        if (m_run)
            m_run->noteSortCell(item);
    }
    // Once rows have been sorted an item no longer knows its cell, and each of
    // its own setters would search the whole table for it. Taken out and put
    // back, it knows its cell again, so the text and the colours that follow
    // cost the same in a table of any size.
    m_table->takeItem(row, column);
    item->setText(text);
    m_table->setItem(row, column, item);
    return item;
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
    if (m_run) {
        m_run->removeRow(row);
        return;
    }
    m_table->removeRow(row);
}
