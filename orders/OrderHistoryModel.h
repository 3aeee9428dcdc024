#pragma once

#include "base/GridColumn.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class QTableView;

// The rows of the order history ("所有委托单"): per order the numbers and the
// texts it shares with its record and the catalogue, instead of a cell object
// per column (a day of orders held sixteen of those per order). The texts,
// colours, alignment and roles each cell answers are those the grid's cells
// had, and so is the order of the rows: while the view sorts, every change
// puts its row where a stable sort of the whole grid would put it (a new row
// ahead of the rows it ties with, as a row inserted on top and then sorted),
// so the rows never need a sort of their own after a hand-over.
class OrderHistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // What a row shows of an order.
    struct Order {
        QString orderSysId;
        QString contract;
        QString name;
        QString direction; // display texts
        QString offset;
        QString status; // the status code
        QString ordered;
        QString traded;
        QString statusMsg;
        QString insertDate;
        QString insertTime;
        QString exchange;
        QString orderType;
        double price = 0;
        int decimals = 0;
        int pending = 0;
        qint64 timeKey = 0;
        bool fallback = false; // the catalogue did not know the contract yet
    };

    explicit OrderHistoryModel(const QVector<GridColumn>& columns, QObject* parent = nullptr);
    ~OrderHistoryModel() override;

    // The view whose sorting (on or paused, column and order) the rows follow.
    void setView(const QTableView* view);

    // Puts the order's row, a new one on top; returns its row.
    int put(Order order);
    // Rewrites the row in place (the rows move as for put).
    void replace(int row, Order order);
    int rowOf(const QString& orderSysId) const;
    const Order& order(int row) const;
    void clear();

    // The status code's text and colour, as the status cell shows them.
    static QString statusText(const QString& code);
    static QColor statusColour(const QString& code);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A stable sort of every row, as a grid of cells sorts.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Row {
        Order order;
        int at = 0; // its row
    };
    struct SortedBy {
        int column = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
        bool operator==(const SortedBy& other) const { return column == other.column && order == other.order; }
    };

    QString text(const Order& order, int column) const;
    // As a cell of the column compares with another in an ascending sort.
    bool less(const Order& left, const Order& right, int column) const;
    bool before(const Order& left, const Order& right, const SortedBy& by) const;
    // The sort the rows must keep now: none while the view does not sort.
    bool keptSort(SortedBy* by) const;
    // The row moves from its row to where the stable sort puts it.
    void place(int from, const SortedBy& by);
    void renumber(int first, int last);

    QVector<GridColumn> m_columns;
    QVector<QString> m_headers;
    const QTableView* m_view = nullptr;
    std::vector<std::unique_ptr<Row>> m_rows; // in the order shown
    QHash<QString, Row*> m_byId;
    // The rows are in this order (column -1: no known order).
    SortedBy m_sortedBy;
};
