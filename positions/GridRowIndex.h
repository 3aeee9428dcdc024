#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

class QTableWidget;

// The row of every key of a table, found without a linear search. The key of
// a row is the text of its key columns joined by "_". Sorting, removals and
// insertions inside the table make the index rebuild itself once, on the next
// look-up; rows appended at the end are noted by the caller.
class GridRowIndex : public QObject {
    Q_OBJECT
public:
    GridRowIndex(QTableWidget* table, QVector<int> keyColumns, QObject* parent = nullptr);

    // -1 when no row has the key.
    int rowOf(const QString& key);
    // A row appended at the end whose key cells are set.
    void noteRow(const QString& key, int row);

private:
    QString keyOfRow(int row) const;
    void rebuild();
    void onRowsInserted(int first, int last);

    QTableWidget* m_table;
    QVector<int> m_keyColumns;
    QHash<QString, int> m_rows;
    bool m_stale = true;
};
