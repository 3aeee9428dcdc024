/*
 * Turns the visible rows of the grid into a list of working orders and cancels from that list.
 * Both cancel methods take a fresh snapshot through workingOrders, pick orders by exact contract
 * text and hand each one to sendCancel, which applies the checks of a single cancel. The table
 * itself is the only store, so the snapshot holds what the cells show at that moment.
 * watchWorkingOrders ties the table model to workingOrdersChanged, which tells receivers that an
 * earlier snapshot may be stale.
 */
#include "orders/pendingOrderGrid.h"

#include "base/TradeWords.h"
#include "orders/OrderCells.h"

#include <QAbstractItemModel>
#include <QDebug>
#include <QTableWidget>

#include <algorithm>

// What the ticket's fast paths read of the working orders and the cancels they
// ask for. Columns are found by their headers, so the grid's own layout may change.

namespace {

// Compares the whole header text, so a renamed header gives -1 here and the callers must test for
// it. A column without a header item is passed over.
int columnOf(const QTableWidget* table, const QString& header)
{
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem* item = table->horizontalHeaderItem(column);
        if (item && item->text() == header)
            return column;
    }
    return -1;
}

// Any word other than the three tested, an empty one included, gives '1'.
char offsetCodeOf(const QString& word)
{
    if (word == TradeWords::open())
        return '0';
    if (word == TradeWords::closeToday())
        return '3';
    if (word == TradeWords::closeYesterday())
        return '4';
    return '1';
}

} // namespace

void pendingOrderGrid::watchWorkingOrders()
{
    // Setting a cell emits dataChanged, so one record can raise the signal several times. A sort
    // that only moves rows emits layoutChanged, which is not connected.
    QAbstractItemModel* model = m_tableWidget->model();
    connect(model, &QAbstractItemModel::dataChanged, this, &pendingOrderGrid::workingOrdersChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &pendingOrderGrid::workingOrdersChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &pendingOrderGrid::workingOrdersChanged);
}

WorkingOrders pendingOrderGrid::workingOrders() const
{
    const QTableWidget* table = m_tableWidget;
    const int idColumn = columnOf(table, QStringLiteral("报单编号"));
    const int contractColumn = columnOf(table, QStringLiteral("合约"));
    const int directionColumn = columnOf(table, QStringLiteral("买卖"));
    const int offsetColumn = columnOf(table, QStringLiteral("开平"));
    const int pendingColumn = columnOf(table, QStringLiteral("未成交手数"));
    const int priceColumn = columnOf(table, QStringLiteral("报单价格"));
    const int timeColumn = columnOf(table, QStringLiteral("报单时间"));
    WorkingOrders orders;
    // Without one of these five columns the list is empty and nothing can be cancelled through it.
    // Price and time are optional: their fields then keep the defaults of WorkingOrder.
    if (idColumn < 0 || contractColumn < 0 || directionColumn < 0 || offsetColumn < 0 || pendingColumn < 0)
        return orders;
    orders.reserve(table->rowCount());
    for (int row = 0; row < table->rowCount(); ++row) {
        WorkingOrder order;
        order.orderSysId = cellText(row, idColumn);
        order.contract = cellText(row, contractColumn);
        // A cancel needs both texts, so a row that lacks either is left out.
        if (order.orderSysId.isEmpty() || order.contract.isEmpty())
            continue;
        order.buySell = cellText(row, directionColumn) == TradeWords::buy() ? '0' : '1';
        order.openClose = offsetCodeOf(cellText(row, offsetColumn));
        order.pending = OrderCells::volumeNumber(cellText(row, pendingColumn));
        if (priceColumn >= 0)
            order.price = OrderCells::priceOf(table, row, priceColumn);
        if (timeColumn >= 0)
            order.insertTimeKey = OrderCells::timeSortKeyOf(table, row, timeColumn);
        orders.append(order);
    }
    return orders;
}

void pendingOrderGrid::cancelLastOrderOf(const QString& contract)
{
    const WorkingOrders orders = workingOrders();
    const WorkingOrder* newest = nullptr;
    for (const WorkingOrder& order : orders) {
        if (order.contract != contract)
            continue;
        // The later insert time; within one second the later order number.
        const auto key = [](const WorkingOrder& o) {
            // The length goes before the text so that numbers of unequal length compare by size:
            // "10" beats "9", though as plain text "9" is the later.
            return std::make_pair(o.insertTimeKey, std::make_pair(o.orderSysId.size(), o.orderSysId));
        };
        if (!newest || key(order) > key(*newest))
            newest = &order;
    }
    if (!newest) {
        qDebug() << "没有该合约的未成交单:" << contract;
        return;
    }
    // newest points into the local snapshot, so it stays valid even if the grid's rows change
    // during the cancel.
    sendCancel(newest->orderSysId, newest->contract);
}

void pendingOrderGrid::cancelOrdersOf(const QString& contract)
{
    // Listed before the first warning box, as 全撤 lists them.
    QList<std::pair<QString, QString>> toCancel;
    const WorkingOrders orders = workingOrders();
    for (const WorkingOrder& order : orders) {
        if (order.contract == contract)
            toCancel.append({order.orderSysId, order.contract});
    }
    if (toCancel.isEmpty()) {
        qDebug() << "没有该合约的未成交单:" << contract;
        return;
    }
    // The confirmation of 全撤, for this contract's orders.
    if (m_cancelAllCheck && !m_cancelAllCheck(toCancel.size()))
        return;
    int sent = 0;
    // An order stopped by its own check adds 0 and the loop goes on to the next.
    for (const auto& order : qAsConst(toCancel))
        sent += sendCancel(order.first, order.second) ? 1 : 0;
    qDebug() << "撤销合约全部挂单:" << contract << "共" << sent;
}
