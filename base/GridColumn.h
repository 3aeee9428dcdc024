#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

#include <initializer_list>

// One column of a grid, declared once: the grid's own column number (its
// public enum), header, width, the kind of its cells, the record key whose
// field the cell shows (empty where the grid works the text out) and the key
// it sorts by where that differs, and whether it starts hidden. Plain, so that a column table can live in a
// core library without widgets; widgets/GridKit sets a table up from it.
struct GridColumn {
    enum class Kind {
        Text,   // sorts by its text
        Number, // sorts by value (NumericTableWidgetItem)
        Time,   // sorts by the moment it shows, kept behind the text
    };

    int id;
    QString header;
    int width;
    Kind kind;
    QString recordKey = QString();
    QString sortKey = QString();
    // Hidden until the trader shows it (the header's column menu).
    bool hidden = false;

    bool numeric() const { return kind == Kind::Number; }
};

// A grid's column table from its declarations in any order: each column at
// its id, ids 0 to count - 1 each declared once. A table that breaks this is
// a fault of the grid's code, said at once; the missing places stay blank.
inline QVector<GridColumn> gridColumnTable(std::initializer_list<GridColumn> declared, int count)
{
    QVector<GridColumn> table(count, GridColumn{-1, QString(), 0, GridColumn::Kind::Text});
    for (const GridColumn& column : declared) {
        if (column.id < 0 || column.id >= count || table.at(column.id).id >= 0) {
            qCritical("grid column %d declared twice or out of range (%d columns)", column.id, count);
            continue;
        }
        table[column.id] = column;
    }
    for (int i = 0; i < count; ++i) {
        if (table.at(i).id < 0)
            qCritical("grid column %d not declared", i);
    }
    return table;
}
