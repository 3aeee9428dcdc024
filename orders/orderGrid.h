#pragma once

#include "base/GridColumn.h"
#include "base/capi/mt5RtnOrder.h"
#include "orders/OrderBook.h"
#include "widgets/GridView.h"
#include "widgets/baseWidget.h"

#include <QMap>
#include <QString>

#include <optional>
#include <vector>

class InstrumentConfig;
class OrderHistoryModel;

// The "所有委托单" tab: every order of the trading day, one row per order
// number. Rebuilt by each order query from its book, which settles the query
// answer against the callbacks handled since the query was asked for; order
// callbacks insert and update rows. The rows are a model of their own
// (OrderHistoryModel), which puts each changed row where sorting the grid
// would put it: a hand-over of callbacks needs no sort at its end.
class orderGrid : public baseWidget {
    Q_OBJECT
public:
    // The grid's columns, in their order.
    enum Column {
        OrderSysId,
        Contract,
        Name,
        Direction,
        Offset,
        Status,
        Price,
        Ordered,
        Pending,
        Traded,
        AveragePrice,
        Hedge,
        StatusMsg,
        InsertTime,
        TradeTime,
        Exchange,
        // Added after the first layouts were saved: at the end, hidden until shown.
        OrderType, // 普通, FAK or FOK, from the time and volume conditions
        ColumnCount
    };
    static const QVector<GridColumn>& columns();

    explicit orderGrid(QWidget* parent = nullptr);
    ~orderGrid() override;

    void addOrderRecord(const QMap<QString, QString>& orderData);
    void updateOrderRow(int row, const QMap<QString, QString>& orderData);

    GridView* table() const { return m_table; }
    const OrderHistoryModel* model() const { return m_model; }
    // The callback dispatch asks it whether a callback is newer than what a query showed.
    OrderBook& orderBook() { return m_book; }

signals:
    // An order query's still-working orders follow (addPendingOrder, then workingOrdersListed).
    void workingOrdersListing();
    // One order still working after a query ("1", "3" or "a"), with its shown texts.
    void addPendingOrder(QMap<QString, QString> orderData);
    // After the addPendingOrder of a query: every order still working, so that
    // the working-orders grid drops the rest.
    void workingOrdersListed(QStringList orderSysIds);

public slots:
    void updateOrdersFromQuery(std::vector<mt5RtnOrder> rtnOrders);
    // The trade worker's mark of a starting order query; the next answer is that query's.
    void onOrderQueryStarted(quint64 queryMarker);
    // Rows shown before the catalogue knew their contract get its names and decimals.
    void refreshFallbackRows();

protected:
    void columnChoiceForgotten(QTableView* table) override;

private:
    // The average price and trade time stay hidden once orders are shown, unless the trader chose otherwise.
    void hideUnusedColumns();
    int findRowByOrderSysId(const QString& orderSysId) const;
    QMap<QString, QString> workingOrderTexts(const QMap<QString, QString>& order) const;

    GridView* m_table = nullptr;
    OrderHistoryModel* m_model = nullptr;
    InstrumentConfig* m_config = nullptr;
    OrderBook m_book;
    std::optional<quint64> m_queryMarker;
};
