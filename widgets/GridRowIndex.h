#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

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

private:
    QString keyOfRow(int row) const;
    void rebuild();
    void onRowsInserted(int first, int last);
    void onRowsRemoved(int first, int last);
    void renumberFrom(int first);

    QTableWidget* m_table;
    QVector<int> m_keyColumns;
    QHash<QString, int> m_rows;
    // The key of each row as the index knows it (empty until noted).
    QVector<QString> m_keys;
    int m_unnoted = 0; // inserted rows whose key is not noted yet
    bool m_stale = true;
};
