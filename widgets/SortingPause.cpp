#include "widgets/SortingPause.h"

#include <QTableView>

SortingPause::SortingPause(QTableView* table, bool paused) : m_table(table)
{
    if (paused)
        pause();
}

SortingPause::~SortingPause()
{
    resume();
}

void SortingPause::pause()
{
    if (m_paused || !m_table || !m_table->isSortingEnabled())
        return;
    m_table->setSortingEnabled(false);
    m_paused = true;
}

void SortingPause::resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    // Turning sorting back on sorts the table once, stably.
    m_table->setSortingEnabled(true);
}
