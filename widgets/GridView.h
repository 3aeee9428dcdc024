#pragma once

#include <QTableView>

// The view of a grid whose model is its own (a row of numbers and shared
// texts instead of a cell object per column): a QTableView that counts its
// rows and columns as a QTableWidget does, so that the grid kernel and the
// code that reads grids treat both alike.
class GridView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

    int rowCount() const;
    int columnCount() const;
};
