#include "widgets/SortedRun.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QTableWidget>

#include <algorithm>

namespace {

// Runs happen on the user-interface thread only.
QHash<const QTableWidget*, SortedRun*>& runs()
{
    static QHash<const QTableWidget*, SortedRun*> table;
    return table;
}

} // namespace

SortedRun::SortedRun(QTableWidget* table, NewRows newRows) : m_table(table), m_newRows(newRows), m_pause(table, false)
{
    if (!table->isSortingEnabled() || runs().contains(table))
        return;
    const QHeaderView* header = table->horizontalHeader();
    const int column = header->sortIndicatorSection();
    if (column < 0 || column >= table->columnCount())
        return;
    m_column = column;
    m_sortOrder = header->sortIndicatorOrder();
    const int rows = table->rowCount();
    m_order.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        QTableWidgetItem* item = table->item(row, column);
        // Qt sorts rows without a cell after all others; such a table, or one
        // that is not sorted, keeps sorting step by step.
        if (!item || (row > 0 && less(item, m_order.back()))) {
            m_column = -1;
            m_order.clear();
            return;
        }
        m_order.push_back(item);
    }
    runs().insert(table, this);
    m_removals = QObject::connect(table->model(), &QAbstractItemModel::rowsAboutToBeRemoved,
                                  [this](const QModelIndex&, int first, int last) { forgetRows(first, last); });
}

SortedRun::~SortedRun()
{
    if (m_column < 0)
        return;
    QObject::disconnect(m_removals);
    runs().remove(m_table);
    if (!m_pause.paused())
        return;
    arrangeTies();
    // The one sort of the run: stable, by the header's column and order.
    m_pause.resume();
}

SortedRun* SortedRun::of(const QTableWidget* table)
{
    return runs().value(table, nullptr);
}

void SortedRun::suspendSorting()
{
    if (m_column >= 0)
        m_pause.pause();
}

bool SortedRun::less(const QTableWidgetItem* left, const QTableWidgetItem* right) const
{
    // As the table's own sort compares its rows in either order.
    return m_sortOrder == Qt::AscendingOrder ? *left < *right : *right < *left;
}

bool SortedRun::tie(const QTableWidgetItem* left, const QTableWidgetItem* right) const
{
    return !less(left, right) && !less(right, left);
}

void SortedRun::noteSortCell(QTableWidgetItem* item)
{
    if (m_column < 0 || !item)
        return;
    if (std::find(m_touched.begin(), m_touched.end(), item) == m_touched.end())
        m_touched.push_back(item);
}

void SortedRun::replaceSortCell(const QTableWidgetItem* before, QTableWidgetItem* after)
{
    if (m_column < 0 || !after)
        return;
    // Only the address is compared: the cell it names is gone.
    if (before) {
        std::replace(m_order.begin(), m_order.end(), const_cast<QTableWidgetItem*>(before), after);
        std::replace(m_touched.begin(), m_touched.end(), const_cast<QTableWidgetItem*>(before), after);
    }
    noteSortCell(after);
}

void SortedRun::endStep()
{
    if (m_touched.empty())
        return;
    // A stable sort of a sorted table in which some cells changed: the others
    // keep their order, and a changed row goes where its value belongs; among
    // rows that tie with it, it stays behind those that were ahead of it.
    struct Moved {
        QTableWidgetItem* item;
        std::size_t ahead; // unchanged rows ahead of it before the sort
    };
    std::vector<std::size_t> positions;
    std::vector<QTableWidgetItem*> added;
    for (QTableWidgetItem* item : m_touched) {
        const auto found = std::find(m_order.begin(), m_order.end(), item);
        if (found == m_order.end())
            added.push_back(item);
        else
            positions.push_back(static_cast<std::size_t>(found - m_order.begin()));
    }
    m_touched.clear();
    const auto byValue = [this](const QTableWidgetItem* a, const QTableWidgetItem* b) { return less(a, b); };
    if (positions.empty()) {
        // New rows only: each behind (on top: ahead of) the rows it ties with, in the order they came.
        for (QTableWidgetItem* item : added) {
            const auto at = m_newRows == NewRows::OnTop
                                ? std::lower_bound(m_order.begin(), m_order.end(), item, byValue)
                                : std::upper_bound(m_order.begin(), m_order.end(), item, byValue);
            m_order.insert(at, item);
        }
        return;
    }
    if (positions.size() == 1 && added.empty()) {
        // One row changed (the usual step: a callback rewrote its row): the
        // same as below, moved in place instead of building the order anew,
        // which at ten thousand rows was most of a step's cost.
        const std::size_t from = positions.front();
        QTableWidgetItem* item = m_order[from];
        m_order.erase(m_order.begin() + static_cast<std::ptrdiff_t>(from));
        const std::size_t first =
            static_cast<std::size_t>(std::lower_bound(m_order.begin(), m_order.end(), item, byValue) - m_order.begin());
        const std::size_t last =
            static_cast<std::size_t>(std::upper_bound(m_order.begin(), m_order.end(), item, byValue) - m_order.begin());
        const std::size_t slot = std::min(std::max(from, first), last);
        m_order.insert(m_order.begin() + static_cast<std::ptrdiff_t>(slot), item);
        return;
    }
    std::sort(positions.begin(), positions.end());

    std::vector<QTableWidgetItem*> kept;
    kept.reserve(m_order.size());
    std::vector<Moved> moved;
    moved.reserve(positions.size() + added.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        if (next < positions.size() && positions[next] == i) {
            moved.push_back({m_order[i], kept.size()});
            ++next;
        } else {
            kept.push_back(m_order[i]);
        }
    }
    // New rows were appended (behind every row) or put on top, in the order they came.
    for (QTableWidgetItem* item : added)
        moved.push_back({item, m_newRows == NewRows::OnTop ? 0 : m_order.size()});
    std::stable_sort(moved.begin(), moved.end(),
                     [this](const Moved& a, const Moved& b) { return less(a.item, b.item); });

    std::vector<QTableWidgetItem*> order;
    order.reserve(kept.size() + moved.size());
    std::size_t copied = 0;
    for (const Moved& m : moved) {
        const std::size_t first =
            static_cast<std::size_t>(std::lower_bound(kept.begin(), kept.end(), m.item, byValue) - kept.begin());
        const std::size_t last =
            static_cast<std::size_t>(std::upper_bound(kept.begin(), kept.end(), m.item, byValue) - kept.begin());
        const std::size_t slot = std::max(copied, std::min(std::max(m.ahead, first), last));
        order.insert(order.end(), kept.begin() + static_cast<std::ptrdiff_t>(copied),
                     kept.begin() + static_cast<std::ptrdiff_t>(slot));
        order.push_back(m.item);
        copied = slot;
    }
    order.insert(order.end(), kept.begin() + static_cast<std::ptrdiff_t>(copied), kept.end());
    m_order.swap(order);
}

void SortedRun::removeRow(int row)
{
    const QModelIndex current = m_table->currentIndex();
    const QTableWidgetItem* gone = m_column >= 0 ? m_table->item(row, m_column) : nullptr;
    if (!gone || !current.isValid() || current.row() != row) {
        m_table->removeRow(row);
        return;
    }
    // The rows as the sorted table would hold them now: sorted up to the last
    // step, with this step's new rows appended.
    std::vector<QTableWidgetItem*> rows = m_order;
    for (QTableWidgetItem* item : m_touched) {
        if (std::find(m_order.begin(), m_order.end(), item) == m_order.end())
            rows.push_back(item);
    }
    const auto at = std::find(rows.begin(), rows.end(), gone);
    const QTableWidgetItem* neighbour = nullptr;
    if (at != rows.end()) {
        if (at != rows.begin())
            neighbour = *(at - 1);
        else if (at + 1 != rows.end())
            neighbour = *(at + 1);
    }
    m_table->removeRow(row);
    if (!neighbour)
        return;
    for (int r = 0; r < m_table->rowCount(); ++r) {
        if (m_table->item(r, m_column) == neighbour) {
            m_table->selectionModel()->setCurrentIndex(m_table->model()->index(r, current.column()),
                                                       QItemSelectionModel::NoUpdate);
            return;
        }
    }
}

void SortedRun::forgetRows(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        const QTableWidgetItem* item = m_table->item(row, m_column);
        if (!item)
            continue;
        const auto inOrder = std::find(m_order.begin(), m_order.end(), item);
        if (inOrder != m_order.end())
            m_order.erase(inOrder);
        const auto touched = std::find(m_touched.begin(), m_touched.end(), item);
        if (touched != m_touched.end())
            m_touched.erase(touched);
    }
}

void SortedRun::arrangeTies()
{
    QHash<const QTableWidgetItem*, int> rowOf;
    const int rows = m_table->rowCount();
    rowOf.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        if (const QTableWidgetItem* item = m_table->item(row, m_column))
            rowOf.insert(item, row);
    }
    // The table's sort leaves rows that tie in the order of their rows; where
    // that is not the order they would have, they change rows among themselves.
    QHash<int, int> targetOfRow;
    for (std::size_t i = 0; i < m_order.size();) {
        std::size_t end = i + 1;
        while (end < m_order.size() && tie(m_order[i], m_order[end]))
            ++end;
        if (end - i > 1) {
            std::vector<int> current;
            for (std::size_t k = i; k < end; ++k) {
                const int row = rowOf.value(m_order[k], -1);
                if (row < 0)
                    return; // not a row of the table: nothing is moved
                current.push_back(row);
            }
            if (!std::is_sorted(current.begin(), current.end())) {
                std::vector<int> places = current;
                std::sort(places.begin(), places.end());
                for (std::size_t k = 0; k < current.size(); ++k) {
                    if (current[k] != places[k])
                        targetOfRow.insert(current[k], places[k]);
                }
            }
        }
        i = end;
    }
    if (!targetOfRow.isEmpty())
        moveRows(targetOfRow);
}

void SortedRun::moveRows(const QHash<int, int>& targetOfRow)
{
    // The cells move, so the selection and the current cell move with them.
    QItemSelectionModel* selection = m_table->selectionModel();
    const QAbstractItemModel* model = m_table->model();
    const int columns = m_table->columnCount();
    const QModelIndex current = m_table->currentIndex();
    struct TakenRow {
        std::vector<QTableWidgetItem*> items;
        std::vector<bool> selected;
    };
    QHash<int, TakenRow> taken;
    for (auto it = targetOfRow.constBegin(); it != targetOfRow.constEnd(); ++it) {
        TakenRow row;
        for (int column = 0; column < columns; ++column) {
            row.selected.push_back(selection && selection->isSelected(model->index(it.key(), column)));
            row.items.push_back(m_table->takeItem(it.key(), column));
        }
        taken.insert(it.key(), row);
    }
    QItemSelection select;
    QItemSelection deselect;
    for (auto it = targetOfRow.constBegin(); it != targetOfRow.constEnd(); ++it) {
        const TakenRow& from = taken.value(it.key());
        const TakenRow& to = taken.value(it.value());
        for (int column = 0; column < columns; ++column) {
            m_table->setItem(it.value(), column, from.items[static_cast<std::size_t>(column)]);
            const bool wanted = from.selected[static_cast<std::size_t>(column)];
            if (wanted == to.selected[static_cast<std::size_t>(column)])
                continue;
            const QModelIndex cell = model->index(it.value(), column);
            (wanted ? select : deselect).select(cell, cell);
        }
    }
    if (!selection)
        return;
    if (!deselect.isEmpty())
        selection->select(deselect, QItemSelectionModel::Deselect);
    if (!select.isEmpty())
        selection->select(select, QItemSelectionModel::Select);
    if (current.isValid() && targetOfRow.contains(current.row()))
        selection->setCurrentIndex(model->index(targetOfRow.value(current.row()), current.column()),
                                   QItemSelectionModel::NoUpdate);
}
