/*
 * Maps key texts to table rows in a hash that is refilled lazily. Model signals merely set the
 * stale flag, and rowOf pays for one rebuild at the next look-up, however many changes came before
 * it. After appending a row and filling its key cells, the caller passes the key to noteRow, which
 * keeps the hash usable without a rebuild.
 */
#include "positions/GridRowIndex.h"

#include <QAbstractItemModel>
#include <QTableWidget>

GridRowIndex::GridRowIndex(QTableWidget* table, QVector<int> keyColumns, QObject* parent)
    : QObject(parent), m_table(table), m_keyColumns(std::move(keyColumns))
{
    QAbstractItemModel* model = m_table->model();
    const auto stale = [this] { m_stale = true; };
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { onRowsInserted(first, last); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, stale);
    connect(model, &QAbstractItemModel::rowsMoved, this, stale);
    connect(model, &QAbstractItemModel::layoutChanged, this, stale);
    connect(model, &QAbstractItemModel::modelReset, this, stale);
}

void GridRowIndex::onRowsInserted(int first, int last)
{
    // Appended rows leave every other row where it was; their keys follow with noteRow.
    if (last != m_table->rowCount() - 1 || first != m_rows.size())
        m_stale = true;
}

QString GridRowIndex::keyOfRow(int row) const
{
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
    for (int row = 0; row < rows; ++row)
        m_rows.insert(keyOfRow(row), row);
    m_stale = false;
}

int GridRowIndex::rowOf(const QString& key)
{
    // The count comparison catches an appended row that was not noted. It relies on unique keys:
    // two rows with the same key share one entry, so the sizes differ and each look-up rebuilds.
    if (m_stale || m_rows.size() != m_table->rowCount())
        rebuild();
    const auto it = m_rows.constFind(key);
    if (it == m_rows.constEnd())
        return -1;
    // Editing a key cell raises none of the connected signals, so a hit is checked against the
    // row's present text.
    if (keyOfRow(it.value()) == key)
        return it.value();
    // Moved by something the index did not see.
    rebuild();
    return m_rows.value(key, -1);
}

void GridRowIndex::noteRow(const QString& key, int row)
{
    // A stale hash is refilled from the cells anyway, this row included.
    if (!m_stale)
        m_rows.insert(key, row);
}
