#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include <unordered_map>
#include <vector>

class QTableWidget;

// The row of every key of a table, found without a linear search. The key of
// a row is the text of its key columns joined by "_". Removed and inserted
// rows shift the rows after them in the index; sorting and moves make it
// rebuild itself once, on the next look-up. The key of a row that was
// inserted or whose key cells changed is noted by the caller (noteRow); a
// look-up that finds a row holding another key rebuilds the index.
class GridRowIndex : public QObject {
    Q_OBJECT
public:
    GridRowIndex(QTableWidget* table, QVector<int> keyColumns, QObject* parent = nullptr);

    // -1 when no row has the key.
    int rowOf(const QString& key);
    // A row whose key cells are set.
    void noteRow(const QString& key, int row);
    // Whether the index holds every row as it stands, with no rebuild due:
    // false from a sort or move until the next look-up.
    bool isCurrent() const;
    // Grows whenever rows change places (a sort or move, a reset, rows inserted
    // before others or removed); a row found while it stays the same is still there.
    quint64 moves() const { return m_moves; }

private:
    QString keyOfRow(int row) const;
    void rebuild();
    void onRowsInserted(int first, int last);
    void onRowsRemoved(int first, int last);
    void renumberFrom(int first);
    void put(const QString& key, int row);

    QTableWidget* m_table;
    QVector<int> m_keyColumns;
    // Nodes of an unordered map stay where they are, so each row keeps a
    // pointer to its entry's row number and a shift rewrites numbers only.
    using Entry = std::pair<const QString, int>;
    std::unordered_map<QString, int> m_rows;
    // The entry of each row (null until its key is noted; the index's own
    // spare entry when another row took its key).
    std::vector<Entry*> m_slots;
    Entry m_displaced{QString(), -1};
    int m_unnoted = 0; // inserted rows whose key is not noted yet
    bool m_stale = true;
    quint64 m_moves = 0;
};
