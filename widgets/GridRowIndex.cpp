/*
 * Keeps a map from key to row in step with the table by listening to its model's signals. Each row
 * has a slot pointing at its map entry, so an insertion or removal edits the slots and renumbers
 * the rows after it without reading a cell. Sorts, moves and resets only mark the index stale, and
 * rowOf then rebuilds it from the cells. After an insertion the caller fills the key cells and
 * calls noteRow; otherwise the next look-up rebuilds everything.
 */
#include "widgets/GridRowIndex.h"

#include <QAbstractItemModel>
#include <QTableWidget>

GridRowIndex::GridRowIndex(QTableWidget* table, QVector<int> keyColumns, QObject* parent)
    : QObject(parent), m_table(table), m_keyColumns(std::move(keyColumns))
{
    QAbstractItemModel* model = m_table->model();
    const auto stale = [this] {
        m_stale = true;
        ++m_moves;
    };
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { onRowsInserted(first, last); });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { onRowsRemoved(first, last); });
    connect(model, &QAbstractItemModel::rowsMoved, this, stale);
    connect(model, &QAbstractItemModel::layoutChanged, this, stale);
    connect(model, &QAbstractItemModel::modelReset, this, stale);
}

void GridRowIndex::onRowsInserted(int first, int last)
{
    // The count already includes the new rows: with 5 rows, inserting 2 to 3 gives 2 < 7 - 2, so
    // rows shift; appending 5 to 6 gives 5 < 7 - 2, which is false.
    if (first < m_table->rowCount() - (last - first + 1))
        ++m_moves; // rows after them shift
    if (m_stale)
        return;
    if (first < 0 || first > static_cast<int>(m_slots.size())) {
        m_stale = true;
        return;
    }
    // The new rows have no key yet: noteRow gives it, and until then a look-up rebuilds.
    m_slots.insert(m_slots.begin() + first, static_cast<std::size_t>(last - first + 1), nullptr);
    m_unnoted += last - first + 1;
    renumberFrom(last + 1);
}

void GridRowIndex::onRowsRemoved(int first, int last)
{
    ++m_moves;
    if (m_stale)
        return;
    if (first < 0 || last >= static_cast<int>(m_slots.size())) {
        m_stale = true;
        return;
    }
    // Map entries go first, while the slots still point at them; a displaced row has no entry of
    // its own, its key belonging to another row.
    for (int row = first; row <= last; ++row) {
        Entry* slot = m_slots[static_cast<std::size_t>(row)];
        if (!slot) {
            if (m_unnoted > 0)
                --m_unnoted;
        } else if (slot != &m_displaced) {
            m_rows.erase(slot->first);
        }
    }
    m_slots.erase(m_slots.begin() + first, m_slots.begin() + last + 1);
    renumberFrom(first);
}

void GridRowIndex::renumberFrom(int first)
{
    for (std::size_t row = static_cast<std::size_t>(first); row < m_slots.size(); ++row) {
        if (Entry* slot = m_slots[row])
            slot->second = static_cast<int>(row);
    }
}

void GridRowIndex::put(const QString& key, int row)
{
    const auto found = m_rows.find(key);
    if (found != m_rows.end()) {
        // A key on two rows: the later row holds it, the earlier one is no longer indexed.
        const std::size_t earlier = static_cast<std::size_t>(found->second);
        // The earlier slot gets the spare entry, not null: null marks a row counted in m_unnoted,
        // and a later note or removal would lower that count wrongly.
        if (earlier < m_slots.size() && m_slots[earlier] == &*found && static_cast<int>(earlier) != row)
            m_slots[earlier] = &m_displaced;
        found->second = row;
        m_slots[static_cast<std::size_t>(row)] = &*found;
        return;
    }
    m_slots[static_cast<std::size_t>(row)] = &*m_rows.emplace(key, row).first;
}

QString GridRowIndex::keyOfRow(int row) const
{
    if (m_keyColumns.size() == 1) {
        const QTableWidgetItem* item = m_table->item(row, m_keyColumns.first());
        return item ? item->text() : QString();
    }
    // Cells "A" and "B" give "A_B"; with the second cell missing the key is still "A_".
    QString key;
    for (int i = 0; i < m_keyColumns.size(); ++i) {
        if (i > 0)
            key += QLatin1Char('_');
        if (const QTableWidgetItem* item = m_table->item(row, m_keyColumns.at(i)))
            key += item->text();
    }
    return key;
}

void GridRowIndex::rebuild()
{
    m_rows.clear();
    const int rows = m_table->rowCount();
    m_rows.reserve(static_cast<std::size_t>(rows));
    m_slots.assign(static_cast<std::size_t>(rows), nullptr);
    for (int row = 0; row < rows; ++row)
        put(keyOfRow(row), row);
    m_unnoted = 0;
    m_stale = false;
}

int GridRowIndex::rowOf(const QString& key)
{
    if (m_stale || m_unnoted > 0 || static_cast<int>(m_slots.size()) != m_table->rowCount())
        rebuild();
    const auto it = m_rows.find(key);
    if (it == m_rows.end())
        return -1;
    // The entry is checked against the cells, since key text edited without noteRow leaves m_stale
    // unset.
    if (keyOfRow(it->second) == key)
        return it->second;
    // Moved by something the index did not see.
    rebuild();
    const auto again = m_rows.find(key);
    return again == m_rows.end() ? -1 : again->second;
}

void GridRowIndex::noteRow(const QString& key, int row)
{
    if (m_stale || row < 0 || row >= static_cast<int>(m_slots.size()))
        return;
    // The row's former key is dropped, or it would go on leading here; put must follow, as the
    // slot still points at the erased entry.
    Entry* slot = m_slots[static_cast<std::size_t>(row)];
    if (!slot && m_unnoted > 0)
        --m_unnoted;
    else if (slot && slot != &m_displaced && slot->first != key)
        m_rows.erase(slot->first);
    put(key, row);
}

bool GridRowIndex::isCurrent() const
{
    // Only flags and counts are compared, so a key cell edited without noteRow does not show here.
    return !m_stale && m_unnoted == 0 && static_cast<int>(m_slots.size()) == m_table->rowCount();
}
