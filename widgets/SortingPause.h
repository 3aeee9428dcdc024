#pragma once

class QTableView;

// Rows stay where they are while the pause lasts; a table that was sorting
// sorts once when it ends, by the header's column and order. A table that was
// not sorting is left as it was. Every pause of a grid's sorting is one of these.
class SortingPause {
public:
    // paused: false for a pause that begins later (pause()), or never.
    explicit SortingPause(QTableView* table, bool paused = true);
    ~SortingPause();
    SortingPause(const SortingPause&) = delete;
    SortingPause& operator=(const SortingPause&) = delete;

    // From now on the table does not sort (nothing when it already paused or does not sort).
    void pause();
    // The one sort, now instead of at the end.
    void resume();
    bool paused() const { return m_paused; }

private:
    QTableView* m_table;
    bool m_paused = false;
};
