#include "widgets/GridRowIndex.h"

#include <QAbstractItemModel>
#include <QTableWidget>

GridRowIndex::GridRowIndex(QTableWidget* table, QVector<int> keyColumns, QObject* parent)
    : QObject(parent), m_table(table), m_keyColumns(std::move(keyColumns))
{
    QAbstractItemModel* model = m_table->model();
    const auto stale = [this] { m_stale = true; };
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
    if (m_stale)
        return;
    if (first < 0 || first > m_keys.size()) {
        m_stale = true;
        return;
    }
    // The new rows have no key yet: noteRow gives it, and until then a look-up rebuilds.
    m_keys.insert(first, last - first + 1, QString());
    m_unnoted += last - first + 1;
    renumberFrom(last + 1);
}

void GridRowIndex::onRowsRemoved(int first, int last)
{
    if (m_stale)
        return;
    if (first < 0 || last >= m_keys.size()) {
        m_stale = true;
        return;
    }
    for (int row = first; row <= last; ++row) {
        if (m_keys.at(row).isEmpty() && m_unnoted > 0)
            --m_unnoted;
        const auto it = m_rows.find(m_keys.at(row));
        if (it != m_rows.end() && it.value() == row)
            m_rows.erase(it);
    }
    m_keys.remove(first, last - first + 1);
    renumberFrom(first);
}

void GridRowIndex::renumberFrom(int first)
{
    for (int row = first; row < m_keys.size(); ++row) {
        const QString& key = m_keys.at(row);
        if (key.isEmpty())
            continue;
        m_rows.insert(key, row);
    }
}

QString GridRowIndex::keyOfRow(int row) const
{
    if (m_keyColumns.size() == 1) {
        const QTableWidgetItem* item = m_table->item(row, m_keyColumns.first());
        return item ? item->text() : QString();
    }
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
    m_rows.reserve(rows);
    m_keys.resize(rows);
    for (int row = 0; row < rows; ++row) {
        m_keys[row] = keyOfRow(row);
        m_rows.insert(m_keys.at(row), row);
    }
    m_unnoted = 0;
    m_stale = false;
}

int GridRowIndex::rowOf(const QString& key)
{
    if (m_stale || m_unnoted > 0 || m_keys.size() != m_table->rowCount())
        rebuild();
    const auto it = m_rows.constFind(key);
    if (it == m_rows.constEnd())
        return -1;
    if (keyOfRow(it.value()) == key)
        return it.value();
    // Moved by something the index did not see.
    rebuild();
    return m_rows.value(key, -1);
}

void GridRowIndex::noteRow(const QString& key, int row)
{
    if (m_stale || row < 0 || row >= m_keys.size())
        return;
    if (m_keys.at(row).isEmpty() && !key.isEmpty() && m_unnoted > 0)
        --m_unnoted;
    m_keys[row] = key;
    m_rows.insert(key, row);
}
