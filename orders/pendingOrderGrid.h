#pragma once

#include "base/GridColumn.h"
#include "orders/WorkingOrder.h"
#include "widgets/baseWidget.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>

class GridRowIndex;
class InstrumentConfig;
class SortedRun;
class QPushButton;
class QTableWidget;

// The "未成交单" tab: orders still working at the exchange, one row per
// order number, with cancel and cancel-all. Fed by the callback dispatch
// (updateOrder) and, after an order query, by the order history
// (updatePendingOrderFromOrder). A row goes when a final status arrives, or
// when an order query no longer lists the order as working.
class pendingOrderGrid : public baseWidget {
    Q_OBJECT
public:
    // The grid's columns, in their order.
    enum Column {
        OrderSysId,
        Contract,
        Name,
        Direction,
        Offset,
        Ordered,
        Pending,
        Price,
        InsertTime,
        Status,
        Hedge,
        StatusMsg,
        ColumnCount
    };
    static const QVector<GridColumn>& columns();

    explicit pendingOrderGrid(QWidget* parent = nullptr);
    ~pendingOrderGrid() override;

    // Between these the callback path does not sort; the rows sort once at the
    // end, into the order that sorting after every record gives (ties
    // included), and the pick is selected again once. Around a hand-over of callbacks.
    void beginCallbackRun();
    void endCallbackRun();

    // Callback path, called by the dispatch on the user-interface thread.
    void updateOrder(const QMap<QString, QString>& orderData);

    int findRowByOrderSysId(const QString& orderSysId) const;
    // The trader's pick, which 撤单 cancels: set only by a click on a row,
    // forgotten (and the row unselected) when its order leaves the grid.
    QString selectedOrderSysId() const { return m_selectedOrderSysId; }
    QString selectedInstrumentId() const { return m_selectedInstrumentId; }
    QTableWidget* table() const { return m_tableWidget; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QPushButton* cancelAllButton() const { return m_cancelAllButton; }
    // The working orders as the rows show them, for the ticket's fast paths.
    WorkingOrders workingOrders() const;

    // The order guard, asked before each cancel (false keeps the order) and
    // before 全撤 of several orders; without it the cancel threshold warns as before.
    using CancelCheck = std::function<bool(const QString& exchange, const QString& contract, const QString& id)>;
    using CancelAllCheck = std::function<bool(int orders)>;
    void setCancelChecks(CancelCheck cancel, CancelAllCheck cancelAll);

public slots:
    // Query path: an order the order history shows as still working.
    void updatePendingOrderFromOrder(const QMap<QString, QString>& orderData);
    // Query path, before the orders of an answer: they sort once, when
    // retainOrders ends the answer, into the order that sorting after each
    // of them gives.
    void beginOrderQueryAnswer();
    // Query path, after the orders: the rows of any other order go.
    void retainOrders(const QStringList& orderSysIds);
    // Rows shown before the catalogue knew their contract get its names and decimals.
    void refreshFallbackRows();
    // The contract's newest working order, cancelled as 撤单 cancels the pick.
    void cancelLastOrderOf(const QString& contract);
    // Every working order of the contract, as 全撤 cancels them.
    void cancelOrdersOf(const QString& contract);

private slots:
    void onCancelClicked();
    void onCancelAllClicked();
    void onCellClicked(int row, int column);
    // Cancels the order of the row, through onCancelClicked.
    void onCellDoubleClicked(int row, int column);
    void onSortIndicatorChanged(int logicalIndex, Qt::SortOrder order);

signals:
    void cancelOrder(const QString& exchange, const QString& instrumentId, const QString& orderSysId);
    void cancelAllOrders();
    void pendingOrderInfo(const QString& OrderSysID, const QString& instrumentId, double price, int pendingVolume,
                          const QString& direction);
    void removePendingOrder(const QString& orderSysID);
    void selectedOrderChanged(const QString& orderSysId, const QString& instrumentId);
    // A row came, went or changed (many in a storm: a receiver that reads them all coalesces).
    void workingOrdersChanged();

protected:
    void addGridMenuEntries(QMenu* menu, QTableWidget* table, int row) override;

private:
    struct RowTexts {
        QString orderSysId, contract, direction, offset, ordered, pending, price, insertTime, status, statusMsg;
        double priceValue = 0;
        qint64 insertTimeKey = 0;
    };

    void fillRow(int row, const RowTexts& texts);
    void removeOrderRow(const QString& orderSysId);
    void updateSelection(int row);
    void restoreSelectionAfterSort();
    bool validateSelection();
    void clearSelectionMemory();
    void clearVisibleSelection();
    void warnWhenOverCancelThreshold();
    void sortNewestFirst();
    bool sortedNewestFirst() const;
    void removeRowAt(int row);
    QString cellText(int row, int column) const;
    // Emits workingOrdersChanged for every change of the rows.
    void watchWorkingOrders();
    // A cancel of one order, after the checks of 撤单; false when they stop it.
    bool sendCancel(const QString& orderSysId, const QString& contract);

    CancelCheck m_cancelCheck;
    CancelAllCheck m_cancelAllCheck;
    QTableWidget* m_tableWidget = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_cancelAllButton = nullptr;
    InstrumentConfig* m_config = nullptr;
    QString m_selectedOrderSysId;
    QString m_selectedInstrumentId;
    bool m_needInitialSort = true;
    GridRowIndex* m_rows = nullptr;
    std::unique_ptr<SortedRun> m_run;
    // A record of the run would have sorted the rows and selected the pick again.
    bool m_restoreAfterRun = false;
    // The run was begun by an order query's answer, which ends it.
    bool m_answerRun = false;
};
